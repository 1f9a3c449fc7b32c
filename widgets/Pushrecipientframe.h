#pragma once

#include <QStringList>

class SendMsgData;

// What the send flow needs of the push frame (message type 10): its recipient lines, the
// push fields it writes into the job, the number of listed members and whether the push
// goes to every member.
class IPushRecipientFrame
{
public:
    virtual ~IPushRecipientFrame() = default;
    virtual QStringList GetAddressList() const = 0;
    virtual void FillPushRequest(SendMsgData& job) const = 0;
    virtual int GetMemberCount() const = 0;
    virtual bool SendAllChecked() const = 0;
};
