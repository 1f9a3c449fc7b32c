#pragma once

#include <QByteArray>
#include <QString>

// The Korean ANSI code page (CP949) as the program observes it: byte counts of messages,
// the "becomes ?" conversions, the opt-out cache and saved-id plaintexts, and text files
// read without a byte-order mark. Conversion goes code point by code point; a code point
// that CP949 cannot hold becomes one '?'.
class AnsiCodec
{
public:
    static QByteArray ToAnsi(const QString& text);
    static QString FromAnsi(const QByteArray& bytes);
    // Bytes the text occupies in CP949 (every unmappable code point counts as one byte).
    static int ByteCount(const QString& text);
    // The text after a round trip through CP949: what the code page cannot hold reads "?".
    static QString ThroughAnsi(const QString& text);
    // Decodes a text file: a BOM decides (UTF-8, UTF-16LE/BE), else valid UTF-8 is UTF-8,
    // anything else CP949.
    static QString DecodeText(const QByteArray& bytes);
    static bool IsValidUtf8(const QByteArray& bytes);
};
