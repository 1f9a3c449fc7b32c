/*
 * Tests CRequest, which keeps request parameters as name=value lines readable by index or by name,
 * and turns the response text into a JSON object with GetJson.
 */
#include "service/Request.h"

#include <gtest/gtest.h>

namespace {

TEST(CRequest, LinesAreReadByIndexAndByName)
{
    CRequest r;
    r.Add(QStringLiteral("mode=list"));
    r.AddAnsi(QStringLiteral("keyword"), QStringLiteral("a=b 가😀"));
    r.AddUnicode(QStringLiteral("title"), QStringLiteral("😀"));
    r.Add(QStringLiteral("mode=second"));
    EXPECT_EQ(r.Count(), 4);
    EXPECT_EQ(r.Name(1), QStringLiteral("keyword"));
    // The name ends at the first "="; ANSI values lose what CP949 cannot hold.
    EXPECT_EQ(r.ValueFromIndex(1), QStringLiteral("a=b 가?"));
    EXPECT_EQ(r.Value(QStringLiteral("title")), QStringLiteral("😀"));
    // "mode" appears twice, and Value returns the first line's value, "list".
    EXPECT_EQ(r.Value(QStringLiteral("mode")), QStringLiteral("list"));
    // A name that no line has gives an empty value.
    EXPECT_TRUE(r.Value(QStringLiteral("absent")).isEmpty());
}

TEST(CRequest, GetJsonGivesAnObjectOrNull)
{
    struct Case { const char* body; bool object; };
    // Only a body that parses as a whole JSON object gives non-null. Empty text, arrays, bare
    // strings, truncated JSON and HTML all give null, while surrounding whitespace is accepted.
    const Case cases[] = {
        {"", false}, {"[1,2]", false}, {"\"text\"", false}, {"{\"code\":", false},
        {"<html>error</html>", false}, {"{\"code\":200}", true}, {" {\"msg\":\"가\"} ", true},
    };
    for (const Case& c : cases) {
        CRequest r;
        r.response = QString::fromUtf8(c.body);
        EXPECT_EQ(r.GetJson() != nullptr, c.object) << c.body;
    }
}

} // namespace
