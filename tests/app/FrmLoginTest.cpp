/*
 * Tests the login window against the fixture's development service. It covers named controls and
 * layout, input checks that send nothing, a successful login and what it leaves in the settings
 * file, refusals, links, and each edition's pictures. Each test builds TFrm_Login after the
 * fixture has prepared the service, the settings and the edition. Outcomes are read from result(),
 * the toast, module->login and the requests the service received. Edition switches go through
 * UseEdition, the fixture's opener records links instead of opening them, and MessageBoxAnswerer
 * answers question boxes. Where a test checks what the next start would see, it rereads the
 * settings from disk with OpenSettings.
 */
#include "tests/app/LoginFixture.h"

#include "app/Frmlogin.h"
#include "app/Loginrules.h"
#include "service/Responselogin.h"
#include "service/Utilmodule.h"
#include "tests/common/EventWait.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include "app/Frmweb.h"
#include "platform/Browser.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// Adds lookups of the three input controls by object name, and a reader for settings as stored on
// disk.
class LoginWindow : public LoginFixture
{
protected:
    static QLineEdit* Id(TFrm_Login& w) { return w.findChild<QLineEdit*>(QStringLiteral("txtShopID")); }
    static QLineEdit* Password(TFrm_Login& w) { return w.findChild<QLineEdit*>(QStringLiteral("txtPassword")); }
    static QCheckBox* SaveBox(TFrm_Login& w) { return w.findChild<QCheckBox*>(QStringLiteral("CheckBoxIdSave")); }

    // Types the id and password as a user would and presses Enter in the password box.
    static void TypeAndEnter(TFrm_Login& w, const QString& id, const QString& password)
    {
        // Both boxes are cleared first so a remembered id does not prefix the typed one.
        Id(w)->clear();
        Password(w)->clear();
        QTest::keyClicks(Id(w), id);
        QTest::keyClicks(Password(w), password);
        QTest::keyClick(Password(w), Qt::Key_Return);
    }

    QString Preference(const QString& key)
    {
        OpenSettings(); // what is on disk, as the next start reads it
        // The <absent> default tells a key that was never written apart from one written empty.
        return IniMod->ReadPreference(key, QStringLiteral("<absent>"));
    }
};

TEST_F(LoginWindow, NamedControlsExist)
{
    TFrm_Login login;
    EXPECT_EQ(login.windowTitle(), QStringLiteral("로그인"));
    EXPECT_EQ(login.size(), QSize(766, 712));
    for (const char* name : {"txtShopID", "txtPassword", "CheckBoxIdSave", "ImageLogin", "lbl_pw", "LabelCompany",
                             "LabelReg", "LabelRegTailWord", "LabelVersion", "ImageExit", "ImageMini",
                             "ImageTopFrame", "ImageTopLog", "PanelTop", "PanelMainPanel", "ImageDesc"})
        EXPECT_NE(login.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // The id box takes at most 20 characters, the password is masked, and the save-id box starts
    // ticked.
    EXPECT_EQ(Id(login)->maxLength(), 20);
    EXPECT_EQ(Password(login)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(SaveBox(login)->isChecked());
    auto* exit = login.findChild<PictureButton*>(QStringLiteral("ImageExit"));
    // Before any hover, the close button shows its normal-state picture.
    EXPECT_EQ(exit->CurrentPicture(), QStringLiteral("BTN_CLOSE_NOR"));
    EXPECT_EQ(login.findChild<QLabel*>(QStringLiteral("LabelVersion"))->text(),
              QStringLiteral("V.") + GetFileVersionString());
}

TEST_F(LoginWindow, BoxesCarryHintsAndTheSignUpLineReadsAsOneSentence)
{
    TFrm_Login login;
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login, kEventWaitMs));
    EXPECT_EQ(Id(login)->placeholderText(), QStringLiteral("아이디"));
    EXPECT_EQ(Password(login)->placeholderText(), QStringLiteral("비밀번호"));

    // "계정" and "이 아직 없으세요?" stand on one line, the second right where the first ends.
    auto* word = login.findChild<QLabel*>(QStringLiteral("LabelReg"));
    auto* tail = login.findChild<QLabel*>(QStringLiteral("LabelRegTailWord"));
    auto* link = login.findChild<QLabel*>(QStringLiteral("LabelCompany"));
    // Finds where the first label's text ends from its font metrics rather than its widget width.
    const int wordEnd = word->x() + word->fontMetrics().horizontalAdvance(word->text());
    // One pixel of slack allows for rounding in the metrics.
    EXPECT_LE(std::abs(tail->x() - wordEnd), 1);
    EXPECT_EQ(tail->y(), word->y());
    EXPECT_EQ(tail->height(), word->height());
    // The tail label is wide enough for its whole text and ends before the sign-up link begins.
    EXPECT_GE(tail->width(), tail->fontMetrics().horizontalAdvance(tail->text()));
    EXPECT_LT(tail->geometry().right(), link->x()) << "the sentence runs into the sign-up link";
}

TEST_F(LoginWindow, InputChecksShowTheirMessageAndSendNothing)
{
    // An id or password that is empty or only spaces gets the first message. A password under four
    // characters once trimmed, such as abc with trailing spaces, gets the second.
    const QString empty = QStringLiteral("아이디 또는 비밀번호를 입력해 주세요.");
    const QString shortPw = QStringLiteral("비밀번호는 4자리이상 입력해 주세요.");
    const struct
    {
        QString id, pw, message;
    } cases[] = {
        {QString(), QStringLiteral("demo1234"), empty},
        {QStringLiteral("   "), QStringLiteral("demo1234"), empty},
        {QStringLiteral("demo"), QString(), empty},
        {QStringLiteral("demo"), QStringLiteral("     "), empty},
        {QStringLiteral("demo"), QStringLiteral("abc  "), shortPw},
    };
    TFrm_Login login;
    login.show();
    for (const auto& c : cases) {
        // The toast is hidden between cases so each case must show it anew.
        login.Toast()->hide();
        TypeAndEnter(login, c.id, c.pw);
        EXPECT_TRUE(login.Toast()->isVisible()) << c.id.toStdString() << "/" << c.pw.toStdString();
        EXPECT_EQ(login.Toast()->Message(), c.message) << c.id.toStdString() << "/" << c.pw.toStdString();
        EXPECT_TRUE(login.isVisible());
        // The window stays open with the closed result, as no login went through.
        EXPECT_EQ(login.result(), TFrm_Login::kResultClosed);
    }
    // None of the cases reached the service.
    EXPECT_TRUE(RequestsTo(QStringLiteral("login")).isEmpty());
}

TEST_F(LoginWindow, SuccessfulLoginAcceptsAndRemembersTheUser)
{
    TFrm_Login login;
    login.show();
    QTest::keyClicks(Id(login), QStringLiteral("demo"));
    QTest::keyClicks(Password(login), QStringLiteral("demo1234"));
    // This test logs in with the button, while the others press Enter in the password box.
    QTest::mouseClick(login.findChild<PictureButton*>(QStringLiteral("ImageLogin")), Qt::LeftButton);
    // Result 1 is the accepted login, and the window hides afterwards.
    EXPECT_EQ(login.result(), 1);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(module->login->code, 200);
    EXPECT_EQ(module->login->userid, QStringLiteral("demo"));
    EXPECT_EQ(module->login->userpw, QStringLiteral("demo1234"));

    const auto sent = RequestsTo(QStringLiteral("login"));
    ASSERT_EQ(sent.size(), 1);
    // The request carries the typed id in its userid field.
    EXPECT_TRUE(sent[0].fields.contains(qMakePair(QStringLiteral("userid"), QStringLiteral("demo"))));

    // What the next start finds in the settings file; the password is never stored.
    EXPECT_EQ(Preference(QStringLiteral("lastloginid")), QStringLiteral("demo"));
    EXPECT_EQ(IniMod->LoadId(), QStringLiteral("demo"));
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The raw settings file is searched for the password text itself.
    EXPECT_FALSE(ini.readAll().contains("demo1234"));

    TFrm_Login next;
    // A fresh window fills the id box from the saved id.
    EXPECT_EQ(Id(next)->text(), QStringLiteral("demo"));
}

TEST_F(LoginWindow, EscapeAndCloseGiveEight)
{
    {
        TFrm_Login login;
        login.show();
        // Setting -1 first shows that the closed result comes from Escape or the close button, not
        // from construction.
        login.setResult(-1);
        QTest::keyClick(Id(login), Qt::Key_Escape);
        EXPECT_EQ(login.result(), TFrm_Login::kResultClosed);
        EXPECT_FALSE(login.isVisible());
    }
    {
        TFrm_Login login;
        login.show();
        login.setResult(-1);
        QTest::mouseClick(login.findChild<PictureButton*>(QStringLiteral("ImageExit")), Qt::LeftButton);
        EXPECT_EQ(login.result(), TFrm_Login::kResultClosed);
        EXPECT_FALSE(login.isVisible());
    }
    // Neither way of closing sends a login request.
    EXPECT_TRUE(RequestsTo(QStringLiteral("login")).isEmpty());
}

TEST_F(LoginWindow, UntickedBoxStopsSavingButKeepsTheEarlierId)
{
    // An id saved before the box is unticked.
    IniMod->SaveId(QStringLiteral("olduser"));
    {
        TFrm_Login login;
        login.show();
        EXPECT_EQ(Id(login)->text(), QStringLiteral("olduser"));
        QTest::mouseClick(SaveBox(login), Qt::LeftButton, {}, QPoint(5, SaveBox(login)->height() / 2));
        EXPECT_FALSE(SaveBox(login)->isChecked());
        // Unticking writes 0 to the preference at once, before any login.
        EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("login_save_id_checked"), QString()), QStringLiteral("0"));
        TypeAndEnter(login, QStringLiteral("demo"), QStringLiteral("demo1234"));
        // A login with the box unticked must not overwrite the saved id.
        ASSERT_EQ(login.result(), 1) << login.Toast()->Message().toStdString();
    }
    // Settings are reloaded so the next window reads what was stored.
    OpenSettings();
    TFrm_Login next;
    EXPECT_FALSE(SaveBox(next)->isChecked());
    // The earlier id is still shown after demo logged in, since nothing was saved.
    EXPECT_EQ(Id(next)->text(), QStringLiteral("olduser"));

    QTest::mouseClick(SaveBox(next), Qt::LeftButton, {}, QPoint(5, SaveBox(next)->height() / 2));
    // Ticking again stores -1 on disk.
    EXPECT_EQ(Preference(QStringLiteral("login_save_id_checked")), QStringLiteral("-1"));
}

TEST_F(LoginWindow, AnotherUsersLoginDeletesTheOptOutCacheAndItsDate)
{
    const struct
    {
        const char* lastLoginId; // nullptr: never written
        bool deleted;
    } cases[] = {{"demo", false}, {"someone", true}, {nullptr, true}, {"Demo", true}};
    for (const auto& c : cases) {
        // Each case starts from a fresh settings file.
        QFile::remove(iniPath);
        OpenSettings();
        if (c.lastLoginId)
            IniMod->WritePreference(QStringLiteral("lastloginid"), QLatin1String(c.lastLoginId));
        IniMod->WritePreference(QStringLiteral("maxdentdate"), QStringLiteral("2026-12-01 10:00:00"));
        QFile cache(denyPath);
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        // A one-line cache file, so the test can see whether the login deletes it.
        cache.write("bGluZQ==\r\n");
        cache.close();

        TFrm_Login login;
        login.show();
        TypeAndEnter(login, QStringLiteral("demo"), QStringLiteral("demo1234"));
        ASSERT_EQ(login.result(), 1);
        const char* last = c.lastLoginId ? c.lastLoginId : "(none)";
        EXPECT_EQ(QFile::exists(denyPath), !c.deleted) << last;
        // The date preference is emptied together with the cache file.
        EXPECT_EQ(Preference(QStringLiteral("maxdentdate")),
                  c.deleted ? QString() : QStringLiteral("2026-12-01 10:00:00"))
            << last;
        // In every case the new id is stored as the last login.
        EXPECT_EQ(Preference(QStringLiteral("lastloginid")), QStringLiteral("demo")) << last;
    }
}

TEST_F(LoginWindow, RefusedLoginShowsTheServiceMessageAndStays)
{
    TFrm_Login login;
    login.show();
    TypeAndEnter(login, QStringLiteral("demo"), QStringLiteral("wrongpass"));
    EXPECT_EQ(login.result(), TFrm_Login::kResultClosed);
    EXPECT_TRUE(login.isVisible());
    EXPECT_TRUE(login.Toast()->isVisible());
    EXPECT_EQ(login.Toast()->Message(), module->login->msg);
    EXPECT_NE(module->login->code, 200);
    // A refused login keeps no password and stores no last id.
    EXPECT_TRUE(module->login->userpw.isEmpty());
    EXPECT_EQ(Preference(QStringLiteral("lastloginid")), QStringLiteral("<absent>"));
}

TEST_F(LoginWindow, NoReplyReadsAsFailureEvenAfterAnEarlierSuccess)
{
    TFrm_Login first;
    first.show();
    TypeAndEnter(first, QStringLiteral("demo"), QStringLiteral("demo1234"));
    ASSERT_EQ(first.result(), 1);

    // A re-login (after logout) whose reply never comes must not pass as the old success.
    service->setFault(QStringLiteral("login"), {devservice::FaultKind::Drop, 0});
    TFrm_Login again;
    again.show();
    TypeAndEnter(again, QStringLiteral("demo"), QStringLiteral("demo1234"));
    EXPECT_EQ(again.result(), TFrm_Login::kResultClosed);
    EXPECT_TRUE(again.Toast()->isVisible());
    // The default message shows instead of the earlier success's message, and the result stays
    // closed.
    EXPECT_EQ(again.Toast()->Message(), module->login->DefaultMsg());
}

// One refused login per row: the edition and its transport, the account, the code the service
// answers with, the button the question box is answered with, and whether that edition asks at
// all.
struct RefusalCase
{
    const char* program;
    bool plainHttp;
    const char* status;
    int code;
    QMessageBox::StandardButton answer;
    bool questionAsked;
};

TEST_F(LoginWindow, RefusalQuestionsPerEdition)
{
    // Accounts whose state makes the service refuse them with a specific code.
    AddAccount(QStringLiteral("expired2"), QStringLiteral("pass1234"), QStringLiteral("expired"));
    AddAccount(QStringLiteral("unverified"), QStringLiteral("pass1234"), QStringLiteral("unverified"));
    AddAccount(QStringLiteral("master"), QStringLiteral("pass1234"), QStringLiteral("master"));
    // Only the first edition in the table asks a question for these codes. The other editions go
    // straight to the toast.
    const RefusalCase cases[] = {
        {"quillon", false, "expired2", 111, QMessageBox::Yes, true},
        {"quillon", false, "unverified", 112, QMessageBox::No, true},
        {"quillon", false, "master", 130, QMessageBox::Yes, true},
        {"nimbra", true, "expired2", 111, QMessageBox::Yes, false},
        {"caldorlab", true, "master", 130, QMessageBox::Yes, false},
    };
    for (const RefusalCase& c : cases) {
        const std::string label = std::string(c.program) + " " + c.status;
        UseEdition(QLatin1String(c.program), c.plainHttp);
        opener.urls.clear();
        TFrm_Login login;
        login.show();
        MessageBoxAnswerer answerer(c.answer);
        bool toastShownBeforeAnswer = false;
        // Records whether the toast was already showing when the question was asked, which must
        // not be the case.
        answerer.onAsked = [&] { toastShownBeforeAnswer = login.Toast()->isVisible(); };
        TypeAndEnter(login, QLatin1String(c.status), QStringLiteral("pass1234"));

        EXPECT_EQ(module->login->code, c.code) << label;
        // The question expected for the code, built with false as the second argument.
        const QString question = LoginRules::RefusalQuestion(c.code, false);
        if (c.questionAsked) {
            ASSERT_EQ(answerer.texts.size(), 1) << label;
            EXPECT_EQ(answerer.texts[0], question) << label;
            EXPECT_EQ(answerer.titles[0], QStringLiteral("안내")) << label;
            EXPECT_EQ(answerer.icons[0], QMessageBox::Question) << label;
            // The question box belongs to the login window and offers Yes, then No.
            EXPECT_EQ(answerer.owners[0], &login) << label;
            EXPECT_EQ(answerer.buttons[0], (QStringList{QStringLiteral("예(Y)"), QStringLiteral("아니요(N)")})) << label;
            EXPECT_FALSE(toastShownBeforeAnswer) << label;
        } else {
            EXPECT_TRUE(answerer.texts.isEmpty()) << label;
        }
        // The homepage opens only when a question was asked and answered Yes.
        const bool homepageOpened = c.questionAsked && c.answer == QMessageBox::Yes;
        EXPECT_EQ(opener.urls, homepageOpened ? QStringList{GetHomepageUrl()} : QStringList()) << label;
        // Then the service's own message, and the window stays for another try.
        EXPECT_TRUE(login.Toast()->isVisible()) << label;
        EXPECT_EQ(login.Toast()->Message(), module->login->msg) << label;
        EXPECT_FALSE(module->login->msg.isEmpty()) << label;
        EXPECT_EQ(login.result(), TFrm_Login::kResultClosed) << label;
    }
}

TEST_F(LoginWindow, LinksOpenTheEditionsPages)
{
    TFrm_Login login;
    login.show();
    // An ASSERT inside the lambda returns only from the lambda, so a missing label fails the test
    // while the next clicks still run.
    auto click = [&](const char* name) {
        auto* label = login.findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(label, Qt::LeftButton);
    };
    click("lbl_pw");
    click("LabelCompany");
    click("LabelReg");
    // The links go over https to the service's host and port. The company and sign-up links lead
    // to the same page.
    const QString home = QStringLiteral("https://") + service->hostPort();
    EXPECT_EQ(opener.urls, (QStringList{home + QStringLiteral("/member/findpw.html"),
                                        home + QStringLiteral("/member/agree.html"),
                                        home + QStringLiteral("/member/agree.html")}));
}

// Stands in for the browser control of the web windows; records where it was sent.
class RecordingBrowser : public IBrowser
{
public:
    // The widget is created with the given parent, while the log belongs to the test.
    explicit RecordingBrowser(QWidget* parent, QStringList* log) : m_widget(new QWidget(parent)), m_log(log) {}
    QWidget* Widget() override { return m_widget; }
    void Navigate(const QUrl& url) override { m_log->append(url.toString()); }
    // Posted navigations are logged with a POST prefix so they can be told apart from plain ones.
    // The body and headers are not recorded.
    void NavigatePost(const QUrl& url, const QByteArray&, const QByteArray&, const QByteArray&) override
    {
        m_log->append(QStringLiteral("POST ") + url.toString());
    }
    void Stop() override {}
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool IsEnabled() const override { return m_enabled; }

private:
    QWidget* m_widget;
    QStringList* m_log;
    bool m_enabled = true;
};

TEST_F(LoginWindow, CaldorShowsTheTermsInsideTheProgram)
{
    UseEdition(QStringLiteral("caldorlab"), true);
    QStringList navigated;
    // The factory is swapped for this test and the previous one is put back right after the click.
    const auto previous = BrowserFactory::SetFactory(
        [&](QWidget* parent) -> IBrowser* { return new RecordingBrowser(parent, &navigated); });
    TFrm_Login login;
    login.show();
    bool webWindowShown = false;
    // Returning 0 ends the web window at once, and only its type is recorded.
    onDialog = [&](QDialog& dialog) {
        webWindowShown = qobject_cast<TFrmWeb*>(&dialog) != nullptr;
        return 0;
    };
    QTest::mouseClick(login.findChild<QLabel*>(QStringLiteral("LabelCompany")), Qt::LeftButton);
    BrowserFactory::SetFactory(previous);

    EXPECT_TRUE(webWindowShown);
    ASSERT_FALSE(navigated.isEmpty());
    EXPECT_EQ(navigated.last().toStdString(),
              QStringLiteral("http://127.0.0.1:%1/appweb/agree.html?decode=1").arg(service->plainPort()).toStdString());
    EXPECT_TRUE(opener.urls.isEmpty());
}

TEST_F(LoginWindow, ZepraAndBrandEditionsHideTheLinks)
{
    UseEdition(QStringLiteral("zepra"), false);
    {
        TFrm_Login login;
        login.show();
        // In the first edition all these links and the description picture are hidden. In the
        // second, only the password link is hidden.
        for (const char* name : {"lbl_pw", "LabelRegTailWord", "LabelReg", "LabelCompany", "ImageDesc"})
            EXPECT_FALSE(login.findChild<QWidget*>(QLatin1String(name))->isVisible()) << name;
    }
    UseEdition(QStringLiteral("nimbra"), true);
    {
        TFrm_Login login;
        login.show();
        EXPECT_FALSE(login.findChild<QWidget*>(QStringLiteral("lbl_pw"))->isVisible());
        EXPECT_TRUE(login.findChild<QWidget*>(QStringLiteral("LabelCompany"))->isVisible());
    }
}

// A place smaller than its picture shows only the picture's top-left part: the title of every
// edition but the shortest lost its end and its bottom that way. (The picture buttons are
// the title bar's and the login button.)
TEST_F(LoginWindow, EveryEditionsPicturesAreShownWhole)
{
    for (const char* library :
         {"QuillonRes.dll", "NimbraRes.dll", "CaldorRes.dll", "KestoRes.dll", "ZepraRes.dll", "MERLORes.dll"}) {
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(library);
        // Each edition's resource library must have been built next to the test program.
        ASSERT_TRUE(QFileInfo::exists(path)) << library << " is not built";
        TUtilModule* previous = UtilModule;
        auto pictures = std::make_unique<TUtilModule>(path);
        // The global UtilModule is swapped only while the window is built, so its pictures come
        // from this library. The previous module is put back right after.
        UtilModule = pictures.get();
        TFrm_Login login;
        UtilModule = previous;
        int shown = 0;
        for (const QLabel* place : login.findChildren<QLabel*>()) {
            const QSize picture = place->pixmap().deviceIndependentSize().toSize();
            // Labels without a picture, and picture buttons, are skipped.
            if (picture.isEmpty() || qobject_cast<const PictureButton*>(place))
                continue;
            ++shown;
            const QSize room = place->contentsRect().size();
            // The label's contents area must be at least as large as its picture in both
            // directions.
            EXPECT_TRUE(room.width() >= picture.width() && room.height() >= picture.height())
                << library << ": " << place->objectName().toStdString() << " shows " << room.width() << " x "
                << room.height() << " of its " << picture.width() << " x " << picture.height() << " picture";
        }
        // Each edition must show six picture labels.
        EXPECT_EQ(shown, 6) << library;
    }
}

} // namespace
