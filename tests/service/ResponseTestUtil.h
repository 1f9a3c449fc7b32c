#pragma once

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// A reply body as the dispatch hands it to parseJson: null unless it is one JSON object.
inline std::unique_ptr<QJsonObject> Json(const char* text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    if (!doc.isObject())
        return nullptr;
    return std::make_unique<QJsonObject>(doc.object());
}
