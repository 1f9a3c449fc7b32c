/*
 * Feeds the lenient JSON reader the string forms the send file uses and the inputs it must refuse.
 */
#include "devservice/LenientJson.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(LenientJsonTest, ReadsTheSendFileDialect)
{
    struct Case { QByteArray text; QString value; };
    const QList<Case> cases{
        {"{\"a\":\"line\nbreak\"}", "line\nbreak"},
        {"{\"a\":\"tab\there\"}", "tab\there"},
        {"{\"a\":\"cr\r\nlf\"}", "cr\r\nlf"},
        {"{\"a\":\"say \\\"hi\\\"\"}", "say \"hi\""},
        {"{\"a\":\"C:\\path\\x\"}", "C:\\path\\x"},
        {"{\"a\":\"\\u00e9 \\uZZ\"}", QStringLiteral("é \\uZZ")},
        {"{\"a\":\"trailing\\\\\"}", "trailing\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QJsonObject object;
        ASSERT_TRUE(devservice::LenientJson::ParseObject(c.text, object));
        EXPECT_EQ(object.value("a").toString(), c.value);
    }
}

TEST(LenientJsonTest, RefusesWhatIsNotAnObject)
{
    // An array, an unterminated string, an empty text and a trailing comma must all be refused.
    for (const QByteArray& text : {QByteArray("[1,2]"), QByteArray("{\"a\":\"open"), QByteArray(""), QByteArray("{\"a\":1,}")}) {
        QJsonObject object;
        EXPECT_FALSE(devservice::LenientJson::ParseObject(text, object)) << text.toStdString();
    }
}

} // namespace
