/*
 * Loads the service's data file into ServiceData and looks up accounts and managers by id or code.
 * Readers are tolerant: missing members become empty strings, zero or a given default; numbers may
 * be written as strings; and a missing list gives an empty one. The lookups return pointers into
 * the lists, which stay valid only until the lists are replaced or changed.
 */
#include "devservice/ServiceData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace devservice {

namespace {

// Values keep their text form: a number and a string with the same digits read the same.
QString Text(const QJsonObject& o, const char* key, const QString& fallback = QString())
{
    // A missing or null member, or a bool, gives the fallback; 12 and "12" both give "12".
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return fallback;
}

double Number(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}

bool Flag(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Only "y" in any case or exactly "true" counts as a true string: "Y" is on, while "yes" and
    // "TRUE" are off.
    if (v.isString())
        return v.toString().compare(QLatin1String("y"), Qt::CaseInsensitive) == 0 || v.toString() == QLatin1String("true");
    return v.toBool();
}

template <typename T, typename F>
QList<T> ReadList(const QJsonObject& o, const char* key, F read)
{
    QList<T> list;
    // Array elements that are not objects are read from an empty object, so they give default
    // entries instead of being skipped.
    const QJsonArray array = o.value(QLatin1String(key)).toArray();
    for (const QJsonValue& item : array)
        list.append(read(item.toObject()));
    return list;
}

Account ReadAccount(const QJsonObject& o)
{
    Account a;
    a.userid = Text(o, "userid");
    a.userpw = Text(o, "userpw");
    a.usercode = Text(o, "usercode");
    a.maincode = Text(o, "maincode");
    // An account without a status counts as active.
    a.status = Text(o, "status", QStringLiteral("active"));
    a.name = Text(o, "name");
    a.email = Text(o, "email");
    a.mobile = Text(o, "mobile");
    a.company = Text(o, "company");
    a.phone_default = Text(o, "phone_default");
    a.managercode = Text(o, "managercode");
    a.money = Number(o, "money");
    a.pay_sms = Number(o, "pay_sms");
    a.pay_lms = Number(o, "pay_lms");
    a.pay_mms = Number(o, "pay_mms");
    a.aeskey = Text(o, "aeskey");
    a.aesiv = Text(o, "aesiv");
    a.denytype = Text(o, "denytype", QStringLiteral("N"));
    a.passwd_status = Text(o, "passwd_status");
    a.passwd_url = Text(o, "passwd_url");
    a.dealerinfo = o.value(QLatin1String("dealerinfo")).toObject();
    a.eventPage = o.value(QLatin1String("eventPage")).toObject();
    a.senderPhones = ReadList<SenderPhone>(o, "senderPhones", [](const QJsonObject& x) {
        return SenderPhone{Text(x, "phone"), Flag(x, "default")};
    });
    a.groups = ReadList<Group>(o, "groups", [](const QJsonObject& x) {
        return Group{Text(x, "groupcode"), Text(x, "groupname"), Text(x, "parentcode")};
    });
    a.contacts = ReadList<Contact>(o, "contacts", [](const QJsonObject& x) {
        return Contact{Text(x, "diarycode"), Text(x, "parentcode"), Text(x, "midcode"), Text(x, "name"),
                       Text(x, "phone"), Text(x, "regdate"), Text(x, "memo1"), Text(x, "memo2"), Text(x, "musercode")};
    });
    a.savedMessages = ReadList<SavedMessage>(o, "savedMessages", [](const QJsonObject& x) {
        return SavedMessage{Text(x, "mymsgcode"), Text(x, "title"), Text(x, "content"), Text(x, "regdate")};
    });
    a.appMembers = ReadList<AppMember>(o, "appMembers", [](const QJsonObject& x) {
        return AppMember{Text(x, "usercode"), Text(x, "nickname"), Text(x, "mdn"), Text(x, "regdate")};
    });
    a.optOut = ReadList<OptOutEntry>(o, "optOut", [](const QJsonObject& x) {
        return OptOutEntry{Text(x, "denycode"), Text(x, "phone"), Text(x, "regdate")};
    });
    // Without an explicit maxdenydate, the latest opt-out regdate is used. Strings compare
    // character by character, so timestamps written in one fixed format order by time. With no
    // entries the value stays empty.
    a.maxdenydate = Text(o, "maxdenydate");
    if (a.maxdenydate.isEmpty()) {
        for (const OptOutEntry& e : a.optOut)
            a.maxdenydate = std::max(a.maxdenydate, e.regdate);
    }
    return a;
}

} // namespace

bool ServiceData::load(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Both malformed JSON and JSON whose root is not an object fail, and error is set only when
    // the caller passes one.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject root = doc.object();
    QList<Account> newAccounts = ReadList<Account>(root, "accounts", ReadAccount);
    // Every account is checked before anything is assigned, so one bad account rejects the whole
    // file and the previous data stays.
    for (const Account& a : newAccounts) {
        // The send file is enciphered with the first 16 bytes of each; shorter cannot work.
        if (a.userid.isEmpty() || a.usercode.isEmpty() || a.aeskey.toUtf8().size() < 16 || a.aesiv.toUtf8().size() < 16) {
            if (error)
                *error = QStringLiteral("account \"%1\": userid, usercode and a 16-byte aeskey and aesiv are needed").arg(a.userid);
            return false;
        }
    }
    accounts = newAccounts;
    // Managers, places and version are read without checks; a missing section leaves an empty list
    // or empty strings.
    managers = ReadList<ManagerAccount>(root, "managers", [](const QJsonObject& x) {
        return ManagerAccount{Text(x, "userid"), Text(x, "userpw"), Text(x, "usercode"), Text(x, "maincode"),
                              Text(x, "status", QStringLiteral("active"))};
    });
    places = ReadList<Place>(root, "places", [](const QJsonObject& x) {
        return Place{Text(x, "name"), Text(x, "display_name"), Number(x, "lat"), Number(x, "lon")};
    });
    const QJsonObject version = root.value(QLatin1String("version")).toObject();
    currentVersion = Text(version, "currentVersion");
    minVersion = Text(version, "minVersion");
    return true;
}

// The first account with the id wins; null when none has it.
Account* ServiceData::accountById(const QString& userid)
{
    for (Account& a : accounts) {
        if (a.userid == userid)
            return &a;
    }
    return nullptr;
}

Account* ServiceData::accountByCode(const QString& usercode)
{
    // An empty code never matches, so a request whose usercode field is absent or empty finds no
    // account here.
    if (usercode.isEmpty())
        return nullptr;
    for (Account& a : accounts) {
        if (a.usercode == usercode)
            return &a;
    }
    return nullptr;
}

ManagerAccount* ServiceData::managerById(const QString& userid)
{
    for (ManagerAccount& m : managers) {
        if (m.userid == userid)
            return &m;
    }
    return nullptr;
}

} // namespace devservice
