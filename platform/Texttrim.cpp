#include "platform/Texttrim.h"

QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString TrimBlanks(const QString& text)
{
    const QStringView kept = TrimBlanks(QStringView(text));
    // Nothing to trim: the text itself, shared rather than copied.
    return kept.size() == text.size() ? text : kept.toString();
}
