#pragma once

#include <QString>

// The login window's checks and questions, apart from any window.
class LoginRules
{
public:
    // The message that keeps the window open before anything is sent, or the empty text
    // when the id and password may be sent. Blanks are trimmed only for the checks.
    static QString InputMessage(const QString& id, const QString& password);
    // The question asked before the service's message when a login is refused with this
    // code, or the empty text when none is asked. Brand editions never ask: their users
    // are not sent to the main service's home page.
    static QString RefusalQuestion(int code, bool brandEdition);
    // Another id than the last one that logged in on this computer: the local opt-out
    // cache belongs to someone else.
    static bool IsAnotherUser(const QString& typedId, const QString& lastLoginId);

};

// The service's home page: one https address, the same for every edition.
QString GetHomepageUrl();
QString MakeFindPwUrl(const QString& base);
QString MakeAgreeUrl(const QString& base);
QString MakeAppAgreeUrl(const QString& base);
