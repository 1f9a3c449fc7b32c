/*
 * Helpers the endpoint handlers share: reading fields and file parts of a recorded request,
 * checking its login, and normalising and checking phone numbers.
 */
#include "devservice/ServiceContext.h"

#include <QDateTime>

namespace devservice {

QString FieldValue(const RecordedRequest& request, const QString& name)
{
    // Searches from the back, so a repeated field yields its last value.
    for (auto it = request.fields.crbegin(); it != request.fields.crend(); ++it) {
        if (it->first == name)
            return it->second;
    }
    return QString();
}

QStringList FieldValuesWithPrefix(const RecordedRequest& request, const QString& prefix)
{
    QStringList values;
    for (const auto& field : request.fields) {
        if (field.first.startsWith(prefix))
            values.append(field.second);
    }
    return values;
}

bool IsFilePart(const RecordedPart& part)
{
    // Only a null file name counts as absent; an empty one still marks a file part.
    return !part.fileName.isNull() || part.contentType.startsWith(QLatin1String("application/octet-stream"), Qt::CaseInsensitive);
}

const RecordedPart* FilePart(const RecordedRequest& request, const QString& name)
{
    for (auto it = request.parts.crbegin(); it != request.parts.crend(); ++it) {
        if (it->name == name && IsFilePart(*it))
            return &*it;
    }
    return nullptr;
}

QJsonObject Refusal(int code, const QString& msg)
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
}

Account* Authorize(ServiceContext& ctx, const RecordedRequest& request, bool headerRequired, QJsonObject& refusal)
{
    Account* account = ctx.data.accountByCode(FieldValue(request, QStringLiteral("usercode")));
    // Presence and value are read separately because an empty header and a missing one differ. An
    // empty sessionid is present and must still equal the account's session.
    const bool hasHeader = request.headers.contains(QStringLiteral("sessionid"));
    const QString session = request.headers.value(QStringLiteral("sessionid"));
    // An account with an empty session is refused either way. When the header is present it must
    // match; when it is absent, only headerRequired == false lets the request through.
    const bool ok = account && !account->sessionid.isEmpty() && (hasHeader ? session == account->sessionid : !headerRequired);
    if (ok)
        return account;
    refusal = Refusal(401, QStringLiteral("로그인 정보가 만료되었습니다.\n다시 로그인해 주세요."));
    return nullptr;
}

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DigitsOnly(const QString& phone)
{
    QString digits = phone;
    // Only hyphens and spaces are removed, so "010-1234 5678" becomes "01012345678". Other
    // separators remain and then fail IsValidPhone.
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char(' '));
    return digits;
}

bool IsValidPhone(const QString& digits)
{
    static const char* const prefixes[] = {"010", "011", "016", "017", "018", "019", "070"};
    // Length 10 or 11, digits only, and one of the listed prefixes: "0101234567" passes, while
    // "0201234567" fails on its prefix.
    if (digits.size() < 10 || digits.size() > 11)
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    for (const char* prefix : prefixes) {
        if (digits.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

} // namespace devservice
