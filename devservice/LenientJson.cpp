/*
 * Repairs loose JSON in one pass that tracks only whether it is inside a string; bytes outside
 * strings are copied unchanged. Inside a string, control bytes become escapes and a backslash that
 * starts no valid escape is doubled. A valid escape is copied as a pair, so an escaped quote does
 * not end the string. The result then goes to Qt's strict parser.
 */
#include "devservice/LenientJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace devservice {

namespace {

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether text[at] starts a valid escape (the character after the backslash).
bool IsValidEscape(const QByteArray& text, qsizetype at)
{
    if (at >= text.size())
        return false;
    const char c = text.at(at);
    if (c == 'u') {
        if (at + 4 >= text.size())
            return false;
        for (qsizetype k = 1; k <= 4; ++k) {
            if (!IsHex(text.at(at + k)))
                return false;
        }
        return true;
    }
    return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
}

void AppendControl(QByteArray& out, unsigned char c)
{
    switch (c) {
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: out += QByteArray("\\u00") + QByteArray::number(c, 16).rightJustified(2, '0'); break;
    }
}

} // namespace

QByteArray LenientJson::Normalize(const QByteArray& text)
{
    QByteArray out;
    // The extra sixteenth leaves room for the added escapes.
    out.reserve(text.size() + text.size() / 16);
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (!inString) {
            if (c == '"')
                inString = true;
            out += c;
            continue;
        }
        if (c == '"') {
            inString = false;
            out += c;
        } else if (c == '\\') {
            const bool valid = IsValidEscape(text, i + 1);
            if (valid) {
                out += c;
                // The escaped character is skipped along with the backslash, so `\"` keeps the
                // string open.
                out += text.at(++i);
            } else {
                // `C:\x` becomes `C:\\x`, and the x is then copied on the next pass.
                out += "\\\\";
            }
        } else if (static_cast<unsigned char>(c) < 0x20) {
            AppendControl(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out;
}

bool LenientJson::ParseObject(const QByteArray& text, QJsonObject& object)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(Normalize(text), &error);
    // Text that parses but is not an object, such as an array, is refused too.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    object = doc.object();
    return true;
}

} // namespace devservice
