/*
 * Before each test, builds a new service, checks that its demo data loaded, starts it and points a
 * client at its host and port. The helpers read a reply's JSON object and its "code" member, and
 * post the login form.
 */
#pragma once

#include "devservice/DevService.h"
#include "tests/devservice/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

// An in-process devservice on a free loopback port with the demo data, and a client.
class DevServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service = std::make_unique<devservice::DevService>();
        ASSERT_TRUE(service->loadError().isEmpty()) << service->loadError().toStdString();
        ASSERT_TRUE(service->start());
        client = std::make_unique<HttpClient>(QStringLiteral("http://") + service->hostPort());
    }

    static QJsonObject Json(const HttpReply& reply)
    {
        // A body that is not a JSON object gives an empty object, so Code then reads 0.
        return QJsonDocument::fromJson(reply.body).object();
    }

    static int Code(const HttpReply& reply)
    {
        return Json(reply).value(QStringLiteral("code")).toInt();
    }

    HttpReply Login(const QString& userid, const QString& userpw) const
    {
        // The empty session id makes PostForm send a bare "sessionid" header.
        return client->PostForm(QStringLiteral("/flatformconn/login.php"),
                                {{"mode", "login"}, {"userid", userid}, {"userpw", userpw}, {"site", "1"}}, QString());
    }

    // Logs the demo account in; its session id.
    QString LoginDemo() const
    {
        return Json(Login(QStringLiteral("demo"), QStringLiteral("demo1234"))).value(QStringLiteral("sessionid")).toString();
    }

    std::unique_ptr<devservice::DevService> service;
    std::unique_ptr<HttpClient> client;
    const QString demoCode = QStringLiteral("QU10001");
};
