/*
 * Reads recipient fields out of imported text lines and cleans their phone cells. CleanPhone drops
 * characters that have no CP949 form, then NumberCellDigits turns a spreadsheet number written
 * with a point or an exponent back into its digit string. OrderOfSample looks at a tab-separated
 * sample to choose which order its first two fields are read in. TwoFields splits off the first
 * two fields of a line and cuts each to the cell cap.
 */
#include "Importtext.h"

#include "AnsiCodec.h"
#include "Importlimits.h"
#include "Texttrim.h"

namespace ImportText {

namespace {

bool IsAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

bool IsMobileNumber(QStringView phone)
{
    // Compared in place: imports ask once per row.
    if (phone.size() < 3 || phone.at(0) != u'0')
        return false;
    const QChar second = phone.at(1);
    const QChar third = phone.at(2);
    // The accepted prefixes are 070, 010, 011 and 016 to 019.
    if (second == u'7')
        return third == u'0';
    return second == u'1' && (third == u'0' || third == u'1' || (third >= u'6' && third <= u'9'));
}

bool IsNumeric(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void SplitFirstField(QString& line, QString& field, QChar separator)
{
    if (line.isEmpty())
        return;
    const qsizetype p = line.indexOf(separator);
    // With no separator, the whole line is the field and nothing is left for the next split.
    if (p < 0) {
        field = TrimBlanks(line);
        line.clear();
        return;
    }
    field = TrimBlanks(line.left(p));
    // The separator is dropped, and the rest stays untrimmed for the next split.
    line = line.mid(p + 1);
}

QString NormalizePhone(const QString& phone) { return RemoveAll(phone, u' ', u'-', u'.'); }

std::optional<QString> NumberCellDigits(QStringView text)
{
    // digits ["." digits] ["E" [sign] digits], the integral part without a leading zero
    // (a phone written "010.1234" keeps its dots), and a "." or an exponent present.
    const auto digitsAt = [&](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
            ++end;
        return end;
    };
    const qsizetype intEnd = digitsAt(0);
    // Text with no leading digit, or with a leading zero such as "01012345678", is not a number
    // cell and stays as text.
    if (intEnd == 0 || (text.at(0) == u'0' && intEnd > 1))
        return std::nullopt;
    qsizetype at = intEnd;
    QStringView fraction;
    if (at < text.size() && text.at(at) == u'.') {
        const qsizetype end = digitsAt(at + 1);
        if (end == at + 1)
            return std::nullopt;
        fraction = text.mid(at + 1, end - at - 1);
        at = end;
    }
    int exponent = 0;
    const bool hasExponent = at < text.size() && (text.at(at) == u'E' || text.at(at) == u'e');
    if (hasExponent) {
        ++at;
        const bool negative = at < text.size() && text.at(at) == u'-';
        if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
            ++at;
        const qsizetype end = digitsAt(at);
        // A missing exponent or one of more than three digits means the text is not a number cell.
        if (end == at || end - at > 3)
            return std::nullopt;
        exponent = text.mid(at, end - at).toInt() * (negative ? -1 : 1);
        at = end;
    }
    if (at != text.size() || (fraction.isEmpty() && !hasExponent))
        return std::nullopt;
    // The point moves by the exponent; what lies after it must be zeros.
    const QString digits = text.left(intEnd).toString() + fraction.toString();
    const qsizetype point = intEnd + exponent;
    constexpr qsizetype kLongestNumber = 30; // no phone number comes near
    // An empty result marks a number that is too long or not whole, and CleanPhone rejects it; for
    // "1.5E0" the point is 1 and the digit '5' lies after it.
    if (point > kLongestNumber)
        return QString();
    for (qsizetype i = std::max<qsizetype>(point, 0); i < digits.size(); ++i)
        if (digits.at(i) != u'0')
            return QString();
    QString integral = point <= 0 ? QString() : digits.left(point);
    // For "1.2E3" the digits are "12" and the point is 4, so two zeros are added, giving "1200".
    if (point > digits.size())
        integral += QString(point - digits.size(), u'0');
    // For "1.012345678E9" the digits are "1012345678" and the point is 10, which gives
    // "1012345678" unchanged.
    while (integral.size() > 1 && integral.at(0) == u'0')
        integral.remove(0, 1);
    return integral.isEmpty() ? QStringLiteral("0") : integral;
}

std::optional<QString> CleanPhone(const QString& phone)
{
    QString text = phone;
    if (!IsAscii(text)) {
        // A no-break or zero-width space copied from a web page has no CP949 form: it
        // reads "?" there, and that "?" goes. A "?" of the text itself stays.
        QString kept;
        for (qsizetype at = 0; at < text.size();) {
            // A surrogate pair is tested as one character, so it is converted as a whole.
            const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(at, length);
            // ASCII always stays, so a real "?" survives; any other character stays only if its
            // conversion is not "?".
            if (character.at(0).unicode() < 0x80 || AnsiCodec::ToAnsi(character) != "?")
                kept += character;
            at += length;
        }
        text = kept;
    }
    if (const std::optional<QString> digits = NumberCellDigits(text)) {
        // Any non-empty result comes back as the digit string.
        if (digits->isEmpty())
            return std::nullopt;
        return *digits;
    }
    // Text that is not a number cell is returned with only the unconvertible characters removed.
    return text;
}

int OrderOfSample(QString sample)
{
    // A sample with no tab returns 2 without being split.
    if (!sample.contains(u'\t'))
        return 2;
    QString first, second;
    SplitFirstField(sample, first, u'\t');
    SplitFirstField(sample, second, u'\t');
    if (const std::optional<QString> cleaned = CleanPhone(second))
        second = *cleaned;
    // For example "name\t010-1234-5678" returns 1, because the second field is all digits once its
    // separators are removed.
    return IsNumeric(RemoveAll(second, u'-', u'.', u'-')) ? 1 : 2;
}

bool TwoFields(QString line, QChar separator, QString& first, QString& second)
{
    first.clear();
    second.clear();
    SplitFirstField(line, first, separator);
    SplitFirstField(line, second, separator);
    // Both fields are cut before the result is combined, so a cut to the second field is not
    // skipped by short-circuiting.
    const bool cutFirst = ImportLimits::CutToCell(first);
    const bool cutSecond = ImportLimits::CutToCell(second);
    return cutFirst || cutSecond;
}

} // namespace ImportText
