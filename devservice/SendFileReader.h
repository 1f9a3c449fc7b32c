#pragma once

#include "devservice/SendJob.h"

#include <QByteArray>

namespace devservice {

// Opens an uploaded send file: Base64 text of AES-128-CBC ciphertext under the account's
// key and IV, holding one JSON object with the arrays "msgcontents", "name", "musercode"
// and "phone" and the job's header members.
class SendFileReader
{
public:
    enum class Result { Ok, NotDecrypted, NotJson };
    static Result Read(const QByteArray& key, const QByteArray& iv, const QByteArray& file, SendJob& job);
};

} // namespace devservice
