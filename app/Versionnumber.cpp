/*
 * Parses dotted decimal versions into number lists and compares them part by part, giving nothing
 * when either side fails to parse.
 */
#include "app/Versionnumber.h"

#include <QStringList>

namespace {

// More digits than this could overflow a part; no real version has them.
constexpr int kMaxDigits = 9;
constexpr int kMaxParts = 8;

} // namespace

std::optional<QList<quint32>> VersionNumber::Parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList pieces = trimmed.split(QLatin1Char('.'));
    if (pieces.size() > kMaxParts)
        return std::nullopt;
    QList<quint32> parts;
    for (const QString& piece : pieces) {
        // Empty pieces fail, so "1..2", "1." and ".1" do not parse. At most nine ASCII digits keep
        // each part below 1,000,000,000, inside quint32.
        if (piece.isEmpty() || piece.size() > kMaxDigits)
            return std::nullopt;
        for (const QChar c : piece)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        parts.append(piece.toUInt());
    }
    return parts;
}

std::optional<int> VersionNumber::Compare(const QString& a, const QString& b)
{
    const auto left = Parse(a);
    const auto right = Parse(b);
    if (!left || !right)
        return std::nullopt;
    const qsizetype count = qMax(left->size(), right->size());
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 l = left->value(i, 0);
        const quint32 r = right->value(i, 0);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}
