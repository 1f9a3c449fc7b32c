/*
 * Builds request lines as "name=value" text and reads them back. A name runs to the first "=", and
 * lookups scan the lines in order.
 */
#include "service/Request.h"

#include "platform/AnsiCodec.h"

#include <QJsonDocument>

void CRequest::AddAnsi(const QString& name, const QString& value)
{
    // Only the value goes through the ANSI codec; the name is kept as given.
    m_lines.append(name + QLatin1Char('=') + AnsiCodec::ThroughAnsi(value));
}

void CRequest::AddUnicode(const QString& name, const QString& value)
{
    m_lines.append(name + QLatin1Char('=') + value);
}

QString CRequest::Name(int index) const
{
    // value() gives an empty text for an index out of range, so the name is empty too.
    const QString line = m_lines.value(index);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString CRequest::ValueFromIndex(int index) const
{
    const QString line = m_lines.value(index);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Only the first "=" splits, so "a=b=c" has the value "b=c".
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString CRequest::Value(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Name(i) == name)
            return ValueFromIndex(i);
    return QString();
}

std::unique_ptr<QJsonObject> CRequest::GetJson() const
{
    // An empty reply returns null without running the parser.
    if (response.isEmpty())
        return nullptr;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return nullptr;
    return std::make_unique<QJsonObject>(doc.object());
}
