/*
 * Implements the readers declared alongside: required looks a key up and throws Missing when it is
 * absent, Text turns whatever value is found into text through TextOf, and Int and Double parse
 * that text. A JSON number and a string with the same digits therefore give the same result, and
 * the same error path covers both. Object and Array also require the value's type.
 */
#include "service/Jsonfields.h"

#include "platform/AnsiCodec.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>
#include <limits>

namespace JsonFields {

namespace {

QJsonValue required(const QJsonObject& json, const char* key)
{
    // constFind tells an absent key, which throws, from a present null, which reads as empty text.
    const auto it = json.constFind(QLatin1String(key));
    if (it == json.constEnd())
        throw Missing(QStringLiteral("missing key \"%1\"").arg(QLatin1String(key)));
    return it.value();
}

} // namespace

QString TextOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Integers keep every digit; other numbers take their shortest exact form.
        const qint64 sentinel = std::numeric_limits<qint64>::min();
        // toInteger returns the sentinel unless the double is an exact integer within qint64: 42.0
        // gives "42", 2.5 gives "2.5", and 1e20 gives "1e+20".
        const qint64 whole = value.toInteger(sentinel);
        if (whole != sentinel)
            return QString::number(whole);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    default:
        return QString();
    }
}

bool Has(const QJsonObject& json, const char* key) { return json.contains(QLatin1String(key)); }

QString Text(const QJsonObject& json, const char* key) { return TextOf(required(json, key)); }

QString Ansi(const QJsonObject& json, const char* key) { return AnsiCodec::ThroughAnsi(Text(json, key)); }

int ToInt(const QString& text, const char* what)
{
    bool ok = false;
    // Trimmed, so " 12 " gives 12; base 10 rejects "0x1F"; empty text from a null fails, and so
    // does a value beyond int's range.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw Missing(QStringLiteral("\"%1\" is not an integer: %2").arg(QLatin1String(what), text));
    return v;
}

double ToDouble(const QString& text, const char* what)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Rejects texts that parse to infinity or NaN, so every double returned is finite.
    if (!ok || !std::isfinite(v))
        throw Missing(QStringLiteral("\"%1\" is not a number: %2").arg(QLatin1String(what), text));
    return v;
}

int Int(const QJsonObject& json, const char* key) { return ToInt(Text(json, key), key); }

double Double(const QJsonObject& json, const char* key) { return ToDouble(Text(json, key), key); }

QJsonObject Object(const QJsonObject& json, const char* key)
{
    const QJsonValue v = required(json, key);
    // A present key of the wrong type throws like an absent one.
    if (!v.isObject())
        throw Missing(QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key)));
    return v.toObject();
}

QJsonArray Array(const QJsonObject& json, const char* key)
{
    const QJsonValue v = required(json, key);
    if (!v.isArray())
        throw Missing(QStringLiteral("\"%1\" is not an array").arg(QLatin1String(key)));
    return v.toArray();
}


} // namespace JsonFields
