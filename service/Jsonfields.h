#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <stdexcept>

// Reads reply values through their text form, so a JSON number and a string with the same
// digits give the same value. The required readers throw JsonFields::Missing when the key
// is absent or the number does not convert; a parse catches it, logs it and stops there.
namespace JsonFields {

class Missing : public std::runtime_error
{
public:
    explicit Missing(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The text form of a value: strings as they are, numbers in their shortest decimal form,
// true/false, and empty for null, objects and arrays.
QString TextOf(const QJsonValue& value);

bool Has(const QJsonObject& json, const char* key);
// Required readers.
QString Text(const QJsonObject& json, const char* key);
// The text as it passes through the Korean ANSI code page (what it cannot hold reads "?").
QString Ansi(const QJsonObject& json, const char* key);
int Int(const QJsonObject& json, const char* key);
double Double(const QJsonObject& json, const char* key);
QJsonObject Object(const QJsonObject& json, const char* key);
QJsonArray Array(const QJsonObject& json, const char* key);

// Decimal text to a 32-bit integer or a double; throws Missing when it does not convert.
int ToInt(const QString& text, const char* what);
double ToDouble(const QString& text, const char* what);

// Strips the code points at or below U+0020 from both ends (not only Unicode blanks).


} // namespace JsonFields
