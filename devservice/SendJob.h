#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace devservice {

// One send upload as the service saw it: the form fields, the send file decrypted and
// parsed, the counts it answered and what it charged.
struct SendJob
{
    QString userid;                          // the account the upload's usercode names
    QList<QPair<QString, QString>> fields;   // the text fields of the upload, in order
    QByteArray sendFile;                     // the "msgfile" part as uploaded (Base64)
    QByteArray plainText;                    // decrypted send file (UTF-8 JSON text)
    QJsonObject json;                        // plainText parsed leniently
    QStringList headerKeys;                  // the members other than the four arrays, in order
    QMap<QString, QString> header;           // their values
    QStringList msgcontents, names, musercodes, phones;

    int code = 0;                            // the code answered
    QString msg;
    int total = 0, fail = 0, notnumber = 0, denyphone = 0, samenumber = 0;
    int charged = 0;                         // messages paid for
    double cost = 0;                         // deducted from the balance
    QStringList deliveredPhones;             // the numbers accepted for delivery, in order
};

} // namespace devservice
