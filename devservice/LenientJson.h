#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace devservice {

// Reads the send file's JSON, which is not strict JSON: message texts carry raw line feeds
// (and may carry other control characters) inside strings, and a backslash that starts no
// valid escape stands for itself. Everything else must be well-formed.
class LenientJson
{
public:
    // The repaired text as strict JSON.
    static QByteArray Normalize(const QByteArray& text);
    // Parses one JSON object; false when the text is not one even after repair.
    static bool ParseObject(const QByteArray& text, QJsonObject& object);
};

} // namespace devservice
