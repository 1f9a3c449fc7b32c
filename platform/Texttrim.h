#pragma once

#include <QString>
#include <QStringView>

// The program's one trim: every code point at or below U+0020 goes at both ends (control
// characters included, unlike QString::trimmed, which also takes other white space and
// keeps control characters). Settings, replies, typed numbers and imported cells all use it.
QString TrimBlanks(const QString& text);
// The same for a view, without a copy.
QStringView TrimBlanks(QStringView text);
