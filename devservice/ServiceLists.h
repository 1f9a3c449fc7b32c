#pragma once

#include "devservice/ServiceContext.h"

namespace devservice {

// The account's lists: address-book groups and contacts, saved messages, app members,
// the opt-out list and the sender numbers. Each returns the JSON reply.
class ServiceLists
{
public:
    static QJsonObject Groups(ServiceContext& ctx, const RecordedRequest& request);
    static QJsonObject Contacts(ServiceContext& ctx, const RecordedRequest& request);
    static QJsonObject SavedMessages(ServiceContext& ctx, const RecordedRequest& request);
    static QJsonObject AppMembers(ServiceContext& ctx, const RecordedRequest& request);
    static QJsonObject OptOut(ServiceContext& ctx, const RecordedRequest& request);
    static QJsonObject SenderPhones(ServiceContext& ctx, const RecordedRequest& request);
};

} // namespace devservice
