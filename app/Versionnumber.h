#pragma once

#include <QList>
#include <QString>

#include <optional>

// A program version as the service and the executable give it: numbers joined by dots
// ("1.0.0.10"). Versions compare number by number, so 1.0.0.10 is newer than 1.0.0.9; a
// missing trailing part counts as 0.
class VersionNumber
{
public:
    // The parts, or nothing when the text is not a dotted list of decimal numbers.
    static std::optional<QList<quint32>> Parse(const QString& text);
    // Negative, zero or positive as a sorts before, equal to or after b; nothing when
    // either does not parse.
    static std::optional<int> Compare(const QString& a, const QString& b);
};
