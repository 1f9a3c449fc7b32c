#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

// The text rules every import of recipients follows: the number checks, how a line is cut
// into fields, how a phone is cleaned and which field of a line holds it.
namespace ImportText {

// 010, 011, 016 to 019 and 070 at the start; nothing else is looked at.
bool IsMobileNumber(QStringView phone);
// Not empty, and decimal digits "0" to "9" only.
bool IsNumeric(QStringView text);
// Cuts the first field off the line at the separator: the field trimmed, the line after the
// separator left as it is; without a separator the field is the whole line, trimmed, and the
// line empty. An empty line changes nothing (the field keeps its value).
void SplitFirstField(QString& line, QString& field, QChar separator);
// The number as it is stored and compared: blanks, "-" and "." removed.
QString NormalizePhone(const QString& phone);
// A phone value as it is checked: characters CP949 cannot hold are removed (they read "?"
// there, and the "?" goes), and a number that a numeric cell wrote in exponent or decimal
// form ("1.098765432E9", "1012345678.0") becomes its integral digits. Nothing when such a
// number is not integral. Names keep their characters.
std::optional<QString> CleanPhone(const QString& phone);
// The integral digits of a number in exponent or decimal form: an empty text when it is not
// integral, nothing when the text is in neither form (so "010.1234.5678" and plain digits
// stay as they are).
std::optional<QString> NumberCellDigits(QStringView text);
// Which field of the lines holds the phone, judged by one line: 1 (name first) when its second
// tab-separated field reads as a number once cleaned like a phone (a no-break space from a web
// page gone, a numeric cell's exponent or decimal form read), else 2.
int OrderOfSample(QString sample);
// A line of the clipboard or of a text file cut in two fields at the separator, each cut to
// the cell cap; true when anything was cut.
bool TwoFields(QString line, QChar separator, QString& first, QString& second);

// The text without any of the three characters, in one pass: the view itself when it holds
// none, else a copy in kept (which keeps its room from call to call). An import calls it for
// every row.
inline QStringView RemoveAll(QStringView text, QChar a, QChar b, QChar c, QString& kept)
{
    const auto removed = [&](QChar x) { return x == a || x == b || x == c; };
    const auto first = std::find_if(text.begin(), text.end(), removed);
    if (first == text.end())
        return text;
    kept.resize(text.size());
    QChar* out = std::copy(text.begin(), first, kept.data());
    for (auto at = first; at != text.end(); ++at)
        if (!removed(*at))
            *out++ = *at;
    kept.resize(out - kept.data());
    return kept;
}

// The same as a text of its own: shared when it holds none.
inline QString RemoveAll(const QString& text, QChar a, QChar b, QChar c)
{
    QString kept;
    return RemoveAll(QStringView(text), a, b, c, kept).size() == text.size() ? text : kept;
}

} // namespace ImportText
