#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

// The lines of the request being built (name "=" value, the name ending at the first "=")
// and the text of the last successful reply.
class CRequest
{
public:
    void Add(const QString& line) { m_lines.append(line); }
    // A line whose value is ANSI text: what the Korean code page cannot hold reads "?".
    void AddAnsi(const QString& name, const QString& value);
    // A line whose value travels as Unicode.
    void AddUnicode(const QString& name, const QString& value);
    void Clear() { m_lines.clear(); }

    int Count() const { return static_cast<int>(m_lines.size()); }
    QString Line(int index) const { return m_lines.value(index); }
    QString Name(int index) const;
    QString ValueFromIndex(int index) const;
    // The value of the first line with the name (empty when there is none).
    QString Value(const QString& name) const;
    const QStringList& Lines() const { return m_lines; }

    // The reply text as one JSON object; null when it is empty, not JSON, or not an object.
    std::unique_ptr<QJsonObject> GetJson() const;

    QString response;

private:
    QStringList m_lines;
};
