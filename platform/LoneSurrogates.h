#pragma once

#include <QChar>
#include <QString>

// A damaged UTF-16 text (a file cut in the middle of a character, a workbook string written
// wrongly) may hold half of a surrogate pair. Such a unit is no character: it cannot be
// written as UTF-8 or CP949 and shows as nothing, so it becomes U+FFFD, as decoders of other
// encodings treat a broken sequence. Returns how many units were replaced. Header only, so
// that the readers built on their own (fuzzing, sanitizers) need nothing else.
inline qsizetype ReplaceLoneSurrogates(QString& text)
{
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    qsizetype at = 0;
    // Nearly every text holds no surrogate at all: it is only looked at, never detached.
    while (at < size && !data[at].isSurrogate())
        ++at;
    qsizetype replaced = 0;
    while (at < size) {
        const QChar unit = data[at];
        if (unit.isHighSurrogate() && at + 1 < size && data[at + 1].isLowSurrogate()) {
            at += 2;
            continue;
        }
        if (unit.isSurrogate()) {
            text[at] = QChar::ReplacementCharacter;
            data = text.constData();
            ++replaced;
        }
        ++at;
    }
    return replaced;
}
