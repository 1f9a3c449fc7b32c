#pragma once

// 8-bit texts of BIFF5 workbooks (cell labels, sheet names, formula results) are stored in the
// workbook's code page, which its CODEPAGE record names by Windows number: 949 for Korean,
// 1252 for Western European, and so on. BIFF8 texts are Unicode and need none of this.

#include <QByteArrayView>
#include <QString>

namespace XlsKit
{

class CodePageDecoder
{
public:
    // A code page that the system cannot convert (or an unknown number) is read as Latin-1,
    // so every byte still gives one character.
    explicit CodePageDecoder(quint16 codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    // Bytes that do not form a character of the code page become U+FFFD each.
    QString Decode(QByteArrayView bytes) const;

    quint16 CodePage() const { return codePage_; }
    // False when the code page is read as Latin-1 for want of a converter.
    bool Converts() const;

private:
    quint16 codePage_;
    void* converter_; // iconv_t, or (iconv_t)-1
};

} // namespace XlsKit
