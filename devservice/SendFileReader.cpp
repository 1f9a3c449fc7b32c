/*
 * Decrypts an uploaded send file and fills a SendJob from the JSON object inside it. Read decrypts
 * with DecryptTextWithKey and parses leniently with LenientJson. It takes the four arrays as
 * string lists and copies every other top-level member into headerKeys and header as text.
 * KeysInOrder recovers the member order, which QJsonObject loses, by scanning the normalized text.
 */
#include "devservice/SendFileReader.h"

#include "devservice/LenientJson.h"
#include "service/Textcipher.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace devservice {

namespace {

const char* const kArrays[] = {"msgcontents", "name", "musercode", "phone"};

// Numbers use 17 significant digits, so 3 gives "3" and 0.1 gives "0.10000000000000001". Null,
// arrays and objects give an empty string.
QString TextOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// A value that is not an array gives an empty list. Elements that are not scalars become empty
// strings and keep their slot.
QStringList StringsOf(const QJsonValue& value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& item : array)
        list.append(TextOf(item));
    return list;
}

bool IsArrayKey(const QString& key)
{
    for (const char* name : kArrays) {
        if (key == QLatin1String(name))
            return true;
    }
    return false;
}

// The member names in file order: QJsonObject sorts its keys, the tests want the order
// in which the program wrote them.
QStringList KeysInOrder(const QByteArray& normalized, const QJsonObject& object)
{
    QStringList keys;
    int depth = 0;
    bool inString = false;
    qsizetype start = -1;
    // Tracks whether the scan is inside a string literal and how deep the brackets go. A string at
    // depth 1 followed by optional whitespace and a colon is a key of the top-level object.
    for (qsizetype i = 0; i < normalized.size(); ++i) {
        const char c = normalized.at(i);
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so an escaped quote does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
                if (depth == 1) {
                    qsizetype j = i + 1;
                    while (j < normalized.size() && (normalized.at(j) == ' ' || normalized.at(j) == '\t' || normalized.at(j) == '\n' || normalized.at(j) == '\r'))
                        ++j;
                    if (j < normalized.size() && normalized.at(j) == ':') {
                        // The quoted text is parsed as a one-element JSON array to undo escapes in
                        // the key.
                        const QString key = QJsonDocument::fromJson("[" + normalized.mid(start, i - start + 1) + "]").array().at(0).toString();
                        // Only keys the parsed object has are kept, and a repeated key appears
                        // once, at its first position.
                        if (object.contains(key) && !keys.contains(key))
                            keys.append(key);
                    }
                }
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            start = i;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

} // namespace

SendFileReader::Result SendFileReader::Read(const QByteArray& key, const QByteArray& iv, const QByteArray& file, SendJob& job)
{
    QByteArray plain;
    // The file is trimmed first so whitespace around the Base64 text does not reach decryption.
    // Any result other than 1 counts as failure.
    if (DecryptTextWithKey(key, iv, file.trimmed(), plain) != 1)
        return Result::NotDecrypted;
    // Set before parsing, so a NotJson result still leaves the decrypted text in the job.
    job.plainText = plain;
    QJsonObject object;
    if (!LenientJson::ParseObject(plain, object))
        return Result::NotJson;
    job.json = object;
    job.msgcontents = StringsOf(object.value(QStringLiteral("msgcontents")));
    job.names = StringsOf(object.value(QStringLiteral("name")));
    job.musercodes = StringsOf(object.value(QStringLiteral("musercode")));
    job.phones = StringsOf(object.value(QStringLiteral("phone")));
    for (const QString& k : KeysInOrder(LenientJson::Normalize(plain), object)) {
        // The four arrays were read above and stay out of header.
        if (IsArrayKey(k))
            continue;
        job.headerKeys.append(k);
        job.header.insert(k, TextOf(object.value(k)));
    }
    return Result::Ok;
}

} // namespace devservice
