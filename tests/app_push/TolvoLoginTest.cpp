// The manager login window against the devservice's manager service: its checks, the
// refusals with their questions in every edition, and the link it makes.
#include "GuiTestBase.h"

#include "EventWait.h"
#include "Formtoast.h"
#include "Frmtolvologin.h"
#include "Loginrules.h"
#include "Picturebutton.h"
#include "Protocolmod.h"
#include "Quilpostmain.h"
#include "Responsetolvologin.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {

// Each test starts with the main window logged in and a fresh manager login window shown on top of
// it; the helpers drive that window through its own widgets, so the form's checks and handlers run
// as they do for a user.
class TolvoLoginTest : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        // A fatal failure in the base setup leaves no service or main window to build on, so the
        // rest of the setup is skipped.
        if (HasFatalFailure())
            return;
        Service().setVersion(QStringLiteral("0.0.0.1"), QStringLiteral("0.0.0.1"));
        devservice::Account demo = Demo();
        demo.eventPage = QJsonObject();
        Service().setAccount(demo);
        // The main window must exist first because it is the owner passed to the login window
        // below.
        ASSERT_TRUE(StartMainWindow());
        window = std::make_unique<TFrmTolvoLogin>(main);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kEventWaitMs));
    }

    void TearDown() override
    {
        // The login window is a child of main, so it is destroyed before the base teardown; if
        // main were deleted first, Qt would delete the child and this pointer would be left
        // dangling.
        window.reset();
        GuiTestBase::TearDown();
    }

    // Types the id and password and presses the login picture, as the user does.
    void LogIn(const QString& id, const QString& password)
    {
        window->txtShopID->setText(id);
        window->txtPassword->setText(password);
        QTest::mouseClick(window->ImageLogin, Qt::LeftButton);
    }

    // Returns an empty string while the toast is hidden, so comparing with an expected message
    // also checks that the toast is on screen.
    QString Message() const { return window->Toast()->isVisible() ? window->Toast()->Message() : QString(); }

    std::unique_ptr<TFrmTolvoLogin> window;
};

TEST_F(TolvoLoginTest, LinksTheManagerAccount)
{
    LogIn(QStringLiteral("tolvo"), QStringLiteral("tolvo1234"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), TFrmTolvoLogin::kResultLinked);
    EXPECT_EQ(ProtocolModule->managerLogin->usercode, QStringLiteral("TM20001"));
    // The last quillon request is the login. Its fields are compared as an ordered list, so the
    // order mode, userid, userpw, usercode is checked too. The usercode sent is QU10001, not the
    // manager's TM20001 that comes back.
    const devservice::RecordedRequest request = server.RequestsTo(QStringLiteral("quillon")).last();
    EXPECT_EQ(request.path, QStringLiteral("/tolvo/flatformconn/quillon.php"));
    const QList<QPair<QString, QString>> expected{{QStringLiteral("mode"), QStringLiteral("login")},
                                                  {QStringLiteral("userid"), QStringLiteral("tolvo")},
                                                  {QStringLiteral("userpw"), QStringLiteral("tolvo1234")},
                                                  {QStringLiteral("usercode"), QStringLiteral("QU10001")}};
    EXPECT_EQ(request.fields, expected);
    EXPECT_TRUE(messageBoxes.isEmpty());
}

struct InputCase
{
    const char* id;
    const char* password;
    const char* message;
};

class TolvoLoginInput : public TolvoLoginTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(TolvoLoginInput, IsCheckedBeforeAnythingIsSent)
{
    const InputCase c = GetParam();
    // None of the three rows reaches the service: an empty id and an all-blank password share one
    // message, the short password gets another, and the window stays open.
    LogIn(QString::fromUtf8(c.id), QString::fromUtf8(c.password));
    EXPECT_EQ(Message(), QString::fromUtf8(c.message));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(server.RequestCount(QStringLiteral("quillon")), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TolvoLoginInput,
                         ::testing::Values(InputCase{"", "tolvo1234", "아이디 또는 비밀번호를 입력해 주세요."},
                                           InputCase{"tolvo", "   ", "아이디 또는 비밀번호를 입력해 주세요."},
                                           InputCase{"tolvo", " ab ", "비밀번호는 4자리이상 입력해 주세요."}));

// One refusal row; code is what managerLogin reports after the attempt, and message is the toast
// expected once any question is answered.
struct RefusalCase
{
    const char* edition;
    const char* status; // of the manager account; "active" with a wrong password gives 100
    const char* password;
    int code;
    int answer; // to the question, when one is asked
    const char* message;
};

class TolvoLoginRefusal : public TolvoLoginTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TolvoLoginRefusal, AsksItsQuestionThenShowsTheMessageAndStaysOpen)
{
    const RefusalCase c = GetParam();
    // The edition and the manager's status pick the refusal; the manager's own credentials are
    // fixed, so only the row's password can make the login fail as wrong.
    server.UseEdition(QString::fromUtf8(c.edition));
    Service().setManager({QStringLiteral("tolvo"), QStringLiteral("tolvo1234"), QStringLiteral("TM20001"),
                          QStringLiteral("TMAIN01"), QString::fromUtf8(c.status)});
    messageBoxAnswer = c.answer;
    LogIn(QStringLiteral("tolvo"), QString::fromUtf8(c.password));

    EXPECT_EQ(ProtocolModule->managerLogin->code, c.code);
    // The expected question comes from the same rule the window uses; an empty question means no
    // box for that code, and the row's answer then goes unused.
    const QString question = LoginRules::RefusalQuestion(c.code, false);
    if (question.isEmpty()) {
        EXPECT_TRUE(messageBoxes.isEmpty());
    } else {
        ASSERT_EQ(messageBoxes.size(), 1);
        EXPECT_EQ(messageBoxes.first().title, QStringLiteral("안내"));
        EXPECT_EQ(messageBoxes.first().text, question);
        EXPECT_EQ(messageBoxes.first().icon, int(QMessageBox::Question));
        EXPECT_EQ(messageBoxes.first().owner, window.get());
        EXPECT_EQ(messageBoxes.first().buttons, (QStringList{QStringLiteral("예(Y)"), QStringLiteral("아니요(N)")}));
    }
    // The service page opens only when a question was asked and answered Yes, so the row answering
    // No, and any code without a question, expect no URL.
    const bool opened = !question.isEmpty() && c.answer == QMessageBox::Yes;
    EXPECT_EQ(opened ? QStringList{QStringLiteral("https://") + Service().hostPort()} : QStringList(), opener.urls);
    EXPECT_EQ(Message(), QString::fromUtf8(c.message));
    EXPECT_TRUE(window->isVisible());
    // Every refusal leaves the window open with its result closed, so no link is made.
    EXPECT_EQ(window->result(), TFrmTolvoLogin::kResultClosed);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TolvoLoginRefusal,
    ::testing::Values(
        RefusalCase{"quillon", "active", "wrong-pw", 100, QMessageBox::Yes, "아이디 또는 비밀번호가 일치하지 않습니다."},
        RefusalCase{"quillon", "expired", "tolvo1234", 111, QMessageBox::Yes, "서비스 이용이 만료되었습니다."},
        RefusalCase{"nimbra", "unverified", "tolvo1234", 112, QMessageBox::No, "이메일 인증이 완료되지 않았습니다."},
        RefusalCase{"zepra", "master", "tolvo1234", 130, QMessageBox::Yes,
                    "마스터 계정으로는 로그인할 수 없습니다. 상담원계정으로 로그인해주세요."}));

TEST_F(TolvoLoginTest, AnotherTryAfterARefusalLinks)
{
    LogIn(QStringLiteral("tolvo"), QStringLiteral("wrong-pw"));
    ASSERT_TRUE(window->isVisible());
    window->Toast()->hide();
    // Ctrl+A selects the wrong password so the typed text replaces it instead of being appended;
    // Return in the password field then submits just as the login picture does.
    QTest::keyClick(window->txtPassword, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window->txtPassword, QStringLiteral("tolvo1234"));
    QTest::keyClick(window->txtPassword, Qt::Key_Return);
    EXPECT_EQ(window->result(), TFrmTolvoLogin::kResultLinked);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TolvoLoginTest, EscapeAndTheCloseBoxLeaveUnlinked)
{
    QTest::keyClick(window->txtShopID, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), TFrmTolvoLogin::kResultClosed);

    window->show();
    // Resetting the result between the two closings makes the second check depend on the close box
    // click rather than on what Escape left behind.
    window->setResult(0);
    QTest::mouseClick(window->ImageExit, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), TFrmTolvoLogin::kResultClosed);
    // Neither way of closing sends a login.
    EXPECT_EQ(server.RequestCount(QStringLiteral("quillon")), 0);
}

TEST_F(TolvoLoginTest, TheAppLinkOpensTheStoreSearch)
{
    EXPECT_EQ(window->LabelReg->text(), QStringLiteral("도라벨 안드로이 앱"));
    // The click hands exactly one URL to the opener; its scheme, path and query items are read
    // separately rather than comparing the whole string.
    QTest::mouseClick(window->LabelReg, Qt::LeftButton);
    ASSERT_EQ(opener.urls.size(), 1);
    const QUrl store(opener.urls.first());
    EXPECT_EQ(store.scheme(), QStringLiteral("https"));
    EXPECT_EQ(store.path(), QStringLiteral("/store/search"));
    EXPECT_EQ(QUrlQuery(store).queryItemValue(QStringLiteral("q")), QStringLiteral("kr.co.tolvo.dorabel"));
    EXPECT_EQ(QUrlQuery(store).queryItemValue(QStringLiteral("hl")), QStringLiteral("ko"));
}

} // namespace
