#pragma once

#include "devservice/ServiceContext.h"

namespace devservice {

// The session and sending endpoints: login, version, the manager login, the picture
// upload and the send upload. Each returns the JSON reply.
class ServiceEndpoints
{
public:
    static QJsonObject Login(ServiceContext& ctx, const RecordedRequest& request);
    static QJsonObject Version(ServiceContext& ctx, const RecordedRequest& request);
    static QJsonObject ManagerLogin(ServiceContext& ctx, const RecordedRequest& request);
    static QJsonObject UploadImage(ServiceContext& ctx, const RecordedRequest& request);
    static QJsonObject SendMsg(ServiceContext& ctx, const RecordedRequest& request);
};

} // namespace devservice
