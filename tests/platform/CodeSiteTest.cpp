#include "CodeSite.h"

#include <gtest/gtest.h>

namespace {

struct RedactCase
{
    const char* in;
    const char* out;
};

class CodeSiteRedact : public ::testing::TestWithParam<RedactCase> {};

TEST_P(CodeSiteRedact, MasksSecretValues)
{
    EXPECT_EQ(CodeSite::Redact(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CodeSiteRedact,
    ::testing::Values(
        RedactCase{"userpw=secret", "userpw=***"},
        RedactCase{"mode=login\r\nuserid=kim\r\nuserpw=p@ss=1\r\nsite=1",
                   "mode=login\r\nuserid=kim\r\nuserpw=***\r\nsite=1"},
        RedactCase{"mode=login&userpw=x%3D1&site=1", "mode=login&userpw=***&site=1"},
        RedactCase{"{\"code\":200,\"sessionid\":\"abc\\\"def\",\"aeskey\":\"K\",\"aesiv\":12345}",
                   "{\"code\":200,\"sessionid\":\"***\",\"aeskey\":\"***\",\"aesiv\":\"***\"}"},
        RedactCase{"sessionid: 0123abcd", "sessionid: ***"},
        RedactCase{"SessionId=XYZ", "SessionId=***"},
        // Names that only contain a secret's name are left alone.
        RedactCase{"usercode=77&userid=kim", "usercode=77&userid=kim"}));

} // namespace
