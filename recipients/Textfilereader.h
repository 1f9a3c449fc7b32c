#pragma once

#include "platform/AnsiCodec.h"
#include "recipients/Importlimits.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QList>
#include <QStringView>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A text file read part by part, so that a file of any size costs one part and one line of
// memory. The encoding is settled once when the file is opened: a byte-order mark, else
// UTF-16 recognised by its byte pattern, else UTF-8 when the file is UTF-8 but for a few
// bytes (see IsMostlyUtf8; the file is read through once to know, and the text of that pass
// is kept when the file is small enough, so that most lists are read once only), else CP949.
// The text is handed out as lines (split at CR LF, CR or LF; a final line break adds no empty
// line) or as CSV records; a line longer than the line cap is cut to it and the rest of it
// skipped. What cannot be read as a character (a byte that is no UTF-8, half of a UTF-16
// surrogate pair) becomes U+FFFD and is counted.
class TextFileReader
{
public:
    static constexpr qsizetype kDefaultPartBytes = 1 << 20;
    // The largest file whose text the check of its encoding keeps (two bytes of memory for
    // each byte at most): some 250,000 rows of an ordinary list, while the text of a larger
    // file is still read a part at a time.
    static constexpr qint64 kKeepBytes = 8 << 20;
    // Korean text in CP949 read as UTF-8 gives, by chance, one valid sequence of two to four
    // bytes for every five to ten bytes that are no UTF-8 (a list of 1,000 names: 524 against
    // 4,887); Korean text in UTF-8 with a few damaged bytes gives hundreds of valid sequences
    // for each of them. Four lies far from both.
    static constexpr qint64 kUtf8SequencesPerBadByte = 4;
    // The check gives up on UTF-8 once this many bytes were no UTF-8 while the valid
    // sequences fall short of the rule: such a file is not UTF-8 but for a few bytes.
    static constexpr qint64 kBadBytesToGiveUp = 64;

    // UTF-8 but for a few bytes: none is bad, or the valid multi-byte sequences are at least
    // kUtf8SequencesPerBadByte times the bytes that are no UTF-8.
    static bool IsMostlyUtf8(qint64 badBytes, qint64 sequences);

    explicit TextFileReader(qsizetype maxLineChars = ImportLimits::kMaxLineChars,
                            qsizetype partBytes = kDefaultPartBytes, qint64 keepBytes = kKeepBytes);
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // False when the file cannot be opened.
    bool Open(const QString& path);
    // The same over bytes in memory.
    bool OpenBytes(const QByteArray& bytes);

    // The next line; false after the last one.
    bool NextLine(QString& line);
    // The next record of comma-separated text (RFC 4180): a quoted field may hold commas,
    // doubled quotes and line breaks; a tab or line break inside a field becomes a blank.
    // Only the first maxFields fields are kept (all when 0), each cut to maxFieldChars, and
    // of those only the ones up to the last that holds something. The fields stay valid until
    // the next call. False after the last record.
    bool NextCsvRecord(QList<QStringView>& fields, int maxFields = 0,
                       qsizetype maxFieldChars = ImportLimits::kMaxCellChars);
    // The number of fields of the last record, kept or not.
    int LastFieldCount() const { return m_lastFieldCount; }
    // The fields of the last record up to its last one that is not empty, kept or not. The
    // empty fields after that one are never handed out.
    int LastValueFieldCount() const { return m_lastValueFieldCount; }

    // Called after every part read from the file (while the encoding is settled too), so
    // that a caller can keep its window alive through a long line.
    void SetPartHook(std::function<void()> hook) { m_partHook = std::move(hook); }

    // How far through the file the lines handed out reach, from 0 to 1.
    double Progress() const;

    // Lines and records cut so far.
    int CutCount() const { return m_cutCount; }
    // Characters that became U+FFFD: for UTF-8, the bytes that are no UTF-8 in the whole file
    // (known once it is open); for UTF-16, the halves of surrogate pairs read so far.
    qint64 ReplacedCount() const { return m_replaced; }
    AnsiCodec::TextEncoding Encoding() const { return m_encoding; }

private:
    bool Start();
    // Settles UTF-8 or CP949 by checking the bytes to the end (IsMostlyUtf8), keeping their
    // text in m_kept when the file is within m_keepBytes; returns where the reading goes on.
    qint64 CheckUtf8(const QByteArray& head, qint64 total);
    // Decodes the next part into m_text; false at the end of the file.
    bool Fill();
    // How many of the bytes make whole characters (UTF-16).
    qsizetype WholeCharacters(const QByteArray& bytes) const;
    QString Decode(const QByteArray& bytes) const;
    // Half of a surrogate pair in the decoded UTF-16 part becomes U+FFFD.
    void RepairUtf16();
    // A record that lies whole in the part and holds no quote and no tab, as nearly every
    // record does: its fields are views of the part, copied nowhere. False (nothing taken,
    // the list to be filled afresh) for any other record.
    bool PlainCsvRecord(QList<QStringView>& fields, int maxFields, qsizetype maxFieldChars);
    // Appends [from, from + size) to target within the cap; false when something was left out.
    static bool AppendCapped(QString& target, const QChar* from, qsizetype size, qsizetype cap);

    std::unique_ptr<QIODevice> m_device;
    std::function<void()> m_partHook;
    qsizetype m_maxLineChars;
    qsizetype m_partBytes;
    qint64 m_keepBytes;
    AnsiCodec::TextEncoding m_encoding = AnsiCodec::TextEncoding::Utf8;
    Utf8Decoder m_utf8{Utf8Decoder::Errors::Replace}; // checked once, the file may have changed since
    QByteArray m_carry; // a character cut at the end of the last part (UTF-16, CP949)
    QByteArray m_buffer;
    QString m_text;        // the decoded part
    QString m_kept;        // the text of the whole file, from the check of its encoding
    qint64 m_keptBytes = 0; // the bytes whose text it is
    QString m_record;      // the kept fields of the last record, one after the other
    std::vector<std::pair<qsizetype, qsizetype>> m_spans; // where each kept field lies in it
    qint64 m_partStart = 0; // the file position of the part's first byte
    qint64 m_partSize = 0;  // its bytes
    qsizetype m_pos = 0;   // the next character of m_text to hand out
    bool m_skipLf = false; // the last line ended with CR: a LF right after it belongs to it
    bool m_atEnd = false;
    int m_cutCount = 0;
    int m_lastFieldCount = 0;
    int m_lastValueFieldCount = 0;
    qint64 m_replaced = 0;
};
