#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <curl/curl.h>

// A small libcurl client for the devservice tests, speaking to 127.0.0.1 only.
struct HttpReply
{
    CURLcode error = CURLE_OK;
    long status = 0;
    QByteArray body;
};

struct HttpPart
{
    QString name;
    QByteArray data;
    QString fileName;    // set: a file part
    QString contentType; // empty: curl's default
};

class HttpClient
{
public:
    explicit HttpClient(QString baseUrl, QString caFile = QString());

    // A form post as the program sends it: URL-encoded UTF-8 fields and the "sessionid"
    // header (sent even when empty).
    HttpReply PostForm(const QString& path, const QList<QPair<QString, QString>>& fields, const QString& sessionId) const;
    HttpReply PostMultipart(const QString& path, const QList<HttpPart>& parts) const;
    HttpReply PostRaw(const QString& path, const QByteArray& body, const QString& contentType) const;
    HttpReply Get(const QString& path) const;
    HttpReply Head(const QString& path) const;

private:
    HttpReply Perform(CURL* curl, const QString& path) const;

    QString m_baseUrl;
    QString m_caFile;
};
