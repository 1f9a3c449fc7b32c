#pragma once

#include "devservice/DevService.h"

#include <QJsonObject>

namespace devservice {

// What an endpoint handler works on. The caller holds the service's lock for the call.
struct ServiceContext
{
    ServiceData& data;
    QList<SendJob>& jobs;
    QMap<QString, QByteArray>& images;
    QString baseUrl; // scheme, host and port of the listener that took the request
};

// The last value of a field (the opt-out spreadsheet upload carries "mode" twice and the
// last one counts); empty when absent.
QString FieldValue(const RecordedRequest& request, const QString& name);
// All values of fields whose name starts with prefix, in order ("denycode[0]", ...).
QStringList FieldValuesWithPrefix(const RecordedRequest& request, const QString& prefix);
// A part that carries a file: it has a file name or is sent as application/octet-stream.
bool IsFilePart(const RecordedPart& part);
// The last file part with this name; null when none.
const RecordedPart* FilePart(const RecordedRequest& request, const QString& name);

QJsonObject Refusal(int code, const QString& msg);
// The account a request acts for: its "usercode" must name an account that is logged in,
// and the "sessionid" header must be that login's session. Form posts always carry the
// header; the multipart uploads of the program carry none, so for them a missing header
// is accepted when the account is logged in. Null with the refusal filled otherwise.
Account* Authorize(ServiceContext& ctx, const RecordedRequest& request, bool headerRequired, QJsonObject& refusal);

QString Now();            // "yyyy-MM-dd HH:mm:ss", local time
QString DigitsOnly(const QString& phone); // without "-" and blanks
bool IsValidPhone(const QString& digits); // a Korean mobile or 070 number of 10 or 11 digits

} // namespace devservice
