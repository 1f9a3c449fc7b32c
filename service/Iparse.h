#pragma once

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// The base of every reply of the web service. `code` 200 means success; any other code
// means the caller shows `msg`, which starts as the class's own default text.
class IParse
{
public:
    explicit IParse(const QString& defaultMsg) : msg(defaultMsg), m_defaultMsg(defaultMsg) {}
    virtual ~IParse() = default;

    // Fills the object from one parsed reply and disposes of it. A null reply leaves the
    // object as it is. A missing required key, or a number that does not convert, ends the
    // parse there: what was read so far stays.
    virtual void parseJson(std::unique_ptr<QJsonObject> json) = 0;

    // Before a request is queued: the reply reads as "not done" until its own reply comes,
    // so a failed, refused or timed-out request never reads as the previous success.
    void ResetStatus()
    {
        code = 0;
        msg = m_defaultMsg;
    }
    const QString& DefaultMsg() const { return m_defaultMsg; }

    int code = 0;
    QString mode;
    QString msg;

protected:
    // Runs one parse of a reply: a missing reply object is only noted, and a required key
    // that is absent (JsonFields::Missing) ends the parse with what was read so far kept.
    template <class Body>
    static void ParseGuarded(const char* where, const std::unique_ptr<QJsonObject>& json, Body body)
    {
        const QString name = QString::fromLatin1(where);
        if (!json) {
            CodeSite::SendNote(name + QStringLiteral(": the reply is not a JSON object"));
            return;
        }
        try {
            body(*json);
        } catch (const JsonFields::Missing& e) {
            CodeSite::SendException(name, e);
        }
    }

private:
    QString m_defaultMsg;
};
