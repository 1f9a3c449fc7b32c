#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The stand-in service's state: accounts with everything the program reads or edits
// through the web service. Loaded from a JSON data file (see devservice/README.md), kept
// in memory, never written back.
namespace devservice {

struct SenderPhone
{
    QString phone;
    bool isDefault = false;
};

struct Group
{
    QString groupcode, groupname, parentcode; // parentcode empty: a top group
};

struct Contact
{
    QString diarycode, parentcode, midcode, name, phone, regdate, memo1, memo2, musercode;
};

struct SavedMessage
{
    QString mymsgcode, title, content, regdate;
};

struct AppMember
{
    QString usercode, nickname, mdn, regdate;
};

struct OptOutEntry
{
    QString denycode, phone, regdate; // regdate "yyyy-MM-dd HH:mm:ss"
};

struct Account
{
    QString userid, userpw, usercode, maincode;
    // "active", or a refusal: "expired" (111), "unverified" (112), "master" (130).
    QString status = QStringLiteral("active");
    QString name, email, mobile, company, phone_default, managercode;
    double money = 0, pay_sms = 0, pay_lms = 0, pay_mms = 0;
    QString aeskey, aesiv;
    QString denytype = QStringLiteral("N");
    QString passwd_status, passwd_url;
    QJsonObject dealerinfo; // sent as given when not empty
    QJsonObject eventPage;  // sent as given when not empty
    QList<SenderPhone> senderPhones;
    QList<Group> groups;
    QList<Contact> contacts;
    QList<SavedMessage> savedMessages;
    QList<AppMember> appMembers;
    QList<OptOutEntry> optOut;
    QString maxdenydate; // latest opt-out change
    QString sessionid;   // empty until the account logs in
};

// A named place of the stand-in geocoder: what a search finds and a reverse lookup names.
struct Place
{
    QString name;
    QString displayName; // the address the geocoder answers
    double lat = 0, lon = 0;
};

// A companion manager service account (the manager login).
struct ManagerAccount
{
    QString userid, userpw, usercode, maincode;
    QString status = QStringLiteral("active");
};

class ServiceData
{
public:
    // Reads the data file format; false with a reason in error when it is not usable.
    bool load(const QByteArray& json, QString* error = nullptr);

    QList<Account> accounts;
    QList<ManagerAccount> managers;
    QList<Place> places;
    QString currentVersion, minVersion;

    Account* accountById(const QString& userid);
    Account* accountByCode(const QString& usercode);
    ManagerAccount* managerById(const QString& userid);
};

} // namespace devservice
