#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The Korean ANSI code page (CP949) as the program observes it: byte counts of messages,
// the "becomes ?" conversions, the opt-out cache and saved-id plaintexts, and text files
// read without a byte-order mark. Conversion goes code point by code point; a code point
// that CP949 cannot hold becomes one '?'.
class AnsiCodec
{
public:
    enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Ansi };

    static QByteArray ToAnsi(const QString& text);
    static QString FromAnsi(const QByteArray& bytes);
    // Bytes the text occupies in CP949 (every unmappable code point counts as one byte).
    static int ByteCount(const QString& text);
    // The text after a round trip through CP949: what the code page cannot hold reads "?".
    static QString ThroughAnsi(const QString& text);
    // The same for a text read in parts: a character cut at the end of bytes is left in tail
    // (to be put in front of the next part) instead of becoming "?".
    static QString FromAnsiPart(const QByteArray& bytes, QByteArray* tail);
    // Decodes a text file: a BOM decides (UTF-8, UTF-16LE/BE), else UTF-16 recognised by its
    // byte pattern, else valid UTF-8 is UTF-8, anything else CP949.
    static QString DecodeText(const QByteArray& bytes);
    // The encoding that the start of a text file settles: a BOM (its length in bomBytes), or
    // UTF-16 without one when its byte pattern leaves no doubt. Nothing when neither (valid
    // UTF-8 or CP949 then decides). head is the file's first bytes, totalSize its length.
    static std::optional<TextEncoding> SniffEncoding(const QByteArray& head, qint64 totalSize, int* bomBytes);
    // UTF-16 without a BOM: text in which every ASCII character has a zero byte beside it.
    // The zero bytes must sit (nearly) all on one side of the code units, and the units must
    // decode to text: no NUL, no control character but tab, CR and LF, no lone surrogate.
    static std::optional<TextEncoding> SniffUtf16(const QByteArray& head, qint64 totalSize);
};

// Decodes UTF-8 fed in parts into UTF-16, as strictly as Qt's decoder: no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut at the end. A sequence cut between two
// parts waits for the next one, so the text does not depend on where the parts end.
class Utf8Decoder
{
public:
    // Fail: the first byte that starts no valid sequence stops the decoding and is reported.
    // Replace: each such byte becomes one U+FFFD, as Qt's decoder has it, and decoding goes on
    // (for bytes that were checked once but may have changed since).
    enum class Errors { Fail, Replace };

    explicit Utf8Decoder(Errors errors = Errors::Fail) : m_replace(errors == Errors::Replace) {}

    // Appends the text of the bytes to out. False once the bytes are found invalid (Fail
    // only); what out then holds past its old end is unspecified.
    bool Decode(const char* data, qsizetype size, QString& out);
    // Checks the bytes as Decode would, writing nothing.
    bool Check(const char* data, qsizetype size);
    // The end of the text: a sequence still waiting is cut (Fail: false; Replace: one U+FFFD
    // for each of its bytes, appended to out).
    bool Finish(QString& out);
    bool Failed() const { return m_failed; }
    // The bytes so far are valid UTF-8 that ends on a whole character.
    bool IsValid() const { return !m_failed && m_pendingSize == 0; }
    // Bytes of a sequence cut at the end of the last part, waiting for the next one.
    int Pending() const { return m_pendingSize; }
    // Bytes that became U+FFFD (Replace), and sequences of two to four bytes decoded, so far.
    qint64 Replaced() const { return m_replaced; }
    qint64 Sequences() const { return m_sequences; }

private:
    template <bool kWrite>
    bool Run(const unsigned char* p, const unsigned char* end, char16_t*& dst);
    template <bool kWrite>
    const unsigned char* TakePending(const unsigned char* p, const unsigned char* end, char16_t*& dst);

    bool m_replace;
    bool m_failed = false;
    int m_pendingSize = 0;
    qint64 m_replaced = 0;
    qint64 m_sequences = 0;
    unsigned char m_pending[4] = {};
};
