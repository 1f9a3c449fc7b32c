#pragma once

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

private:
    QString m_defaultMsg;
};
