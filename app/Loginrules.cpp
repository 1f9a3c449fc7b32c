/*
 * Holds the login window's pure rules: input checks, the refusal question for a service code, and
 * whether the typed ID differs from the last one. It also builds page addresses from a base
 * address or the main host.
 */
#include "app/Loginrules.h"

#include "platform/Texttrim.h"

#include "service/Deployment.h"

QString LoginRules::InputMessage(const QString& id, const QString& password)
{
    const QString pw = TrimBlanks(password);
    // Both fields are checked after TrimBlanks. A password shorter than 4 characters after
    // trimming gets the second message; an empty result means the input passes.
    if (TrimBlanks(id).isEmpty() || pw.isEmpty())
        return QStringLiteral("아이디 또는 비밀번호를 입력해 주세요.");
    if (pw.size() < 4)
        return QStringLiteral("비밀번호는 4자리이상 입력해 주세요.");
    return QString();
}

QString LoginRules::RefusalQuestion(int code, bool brandEdition)
{
    // Brand editions, and codes other than 111, 112 and 130, get an empty question.
    if (brandEdition)
        return QString();
    switch (code) {
    case 111:
        return QStringLiteral("서비스 이용이 만료되었습니다.\n\n홈페이지로 이동 하시겠습니까?\"");
    case 112:
        return QStringLiteral("이메일 미인증상태입니다.\n\n홈페이지로  이동 하시겠습니까?\n");
    case 130:
        return QStringLiteral("지금 로그인한 계정은 마스터 계정입니다. 상담원계정으로 로그인해주세요.\n\n"
                              "홈페이지에서 확인 하시겠습니까?\n");
    default:
        return QString();
    }
}

bool LoginRules::IsAnotherUser(const QString& typedId, const QString& lastLoginId)
{
    // An exact, case-sensitive comparison with no trimming.
    return typedId != lastLoginId;
}


QString GetHomepageUrl()
{
    // The main host's site, whatever the edition; the host is a deployment value.
    const QString host = Deployment::MainHost();
    // With no main host the address is empty, and Ask then opens nothing.
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host;
}

// The base is used as given, so a base ending in "/" gives a double slash.
QString MakeFindPwUrl(const QString& base) { return base + QStringLiteral("/member/findpw.html"); }

QString MakeAgreeUrl(const QString& base) { return base + QStringLiteral("/member/agree.html"); }

QString MakeAppAgreeUrl(const QString& base) { return base + QStringLiteral("/appweb/agree.html?decode=1"); }
