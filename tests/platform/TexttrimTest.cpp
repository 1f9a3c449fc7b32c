#include "platform/Texttrim.h"

#include <gtest/gtest.h>

namespace {

TEST(TrimBlanks, StripsEveryCodePointUpToTheSpaceAndNothingElse)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("\r\n\t  가 나 \x01\n"), QStringLiteral("가 나")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
        // Other white space is text: a no-break space or an ideographic space stays.
        {QStringLiteral("\u00A0010\u3000"), QStringLiteral("\u00A0010\u3000")},
        {QStringLiteral("\x1f" "a b" "\x7f"), QStringLiteral("a b\x7f")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimBlanks(c.in), c.out) << c.in.toStdString();
}

} // namespace
