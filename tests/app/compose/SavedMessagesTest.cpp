/*
 * Drives the compose area's save-to-store button and the saved-message store window of the
 * logged-in main window against the devservice account "demo". SetStore and SetNumberedStore
 * replace that account's saved messages before a step. OpenStore installs the fixture's onDialog
 * hook, so the store window that the store button opens is handed to a lambda that works it as a
 * user would. The tests then check the service's stored messages, the recorded mymsg requests,
 * toasts, questions and tray balloons. RecordingTray replaces the main window's tray icon in SetUp
 * so that balloon notices can be compared as plain strings.
 */
#include "tests/app/SendWindowFixture.h"

#include "app/Mainmenuselector.h"
#include "app/Programstart.h"
#include "app/compose/Framemsg.h"
#include "app/compose/Frmmymsg.h"
#include "platform/TrayIcon.h"
#include "tests/common/FakeMergeFrame.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// A tray icon that always reports itself available, ignores show and hide, and keeps one string
// per balloon so tests can compare notices without a real system tray.
class RecordingTray : public ITrayIcon
{
public:
    using ITrayIcon::ITrayIcon;
    bool IsAvailable() const override { return true; }
    void Show(const QIcon&, const QString&) override {}
    void Hide() override {}
    void ShowBalloon(const QString& title, const QString& text, int msecs) override
    {
        // Joined with '|', so a balloon with title T, text X and 15000 ms is stored as
        // "T|X|15000", the form the LMS-switch case compares against.
        balloons.append(title + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(msecs));
    }
    QStringList balloons;
};

// Adds store helpers to the send-window fixture. Each test sets the store first, so listings and
// saves work on known data.
class SavedMessagesTest : public SendWindowFixture
{
protected:
    void SetUp() override
    {
        SendWindowFixture::SetUp();
        // A fatal failure in the base setup leaves main unusable, so no tray is built on it.
        if (HasFatalFailure())
            return;
        // Constructed with main as its parent and installed before any test step, so balloons
        // raised while composing land in balloons.
        tray = new RecordingTray(main);
        main->SetTrayIcon(tray);
    }

    // The store holds exactly these messages, newest first.
    void SetStore(const QList<devservice::SavedMessage>& messages)
    {
        // Reads the whole account, replaces only its saved messages and writes it back, so the
        // account's other fields stay as they were.
        std::optional<devservice::Account> demo = Service().account(QStringLiteral("demo"));
        // An ASSERT in a void helper returns only from this helper; the calling test goes on.
        ASSERT_TRUE(demo);
        demo->savedMessages = messages;
        Service().setAccount(*demo);
    }

    void SetNumberedStore(int count)
    {
        // Message i gets id Mi, title 제목i and content "내용 i". For example, count 10 gives M1 to
        // M10 with M1 first, so page 1 of the store starts at "내용 1". A count of 0 leaves the
        // store empty.
        QList<devservice::SavedMessage> messages;
        for (int i = 1; i <= count; ++i)
            messages.append({QStringLiteral("M%1").arg(i), QStringLiteral("제목%1").arg(i), QStringLiteral("내용 %1").arg(i),
                             QStringLiteral("2026-12-01 09:00:00")});
        SetStore(messages);
    }

    // Presses the store button; the store window, when it opens, is handed to act, which
    // works it as a user would and returns its result.
    int OpenStore(const std::function<int(TFrmMyMsg&)>& act)
    {
        // Reset on every call so that opened counts only this call's windows. It stays 0 when the
        // store window never opens, as with an empty store.
        opened = 0;
        onDialog = [this, act](QDialog& dialog) {
            auto* store = qobject_cast<TFrmMyMsg*>(&dialog);
            // Any other dialog is reported and rejected at once, so the test does not wait on a
            // window nobody answers.
            if (!store) {
                ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            ++opened;
            // Shown before act runs, so clicks and tile positions apply to a visible window.
            store->show();
            return act(*store);
        };
        QTest::mouseClick(Control<PictureButton>("btnIventory"), Qt::LeftButton);
        // Gives the result of the store window held in FrmMyMsg, or -1 when that pointer is null.
        return FrmMyMsg ? FrmMyMsg->result() : -1;
    }

    // Memo text of each tile of the current page, in tile order.
    static QStringList Texts(const TFrmMyMsg& store)
    {
        QStringList texts;
        for (const TFrameMsg* tile : store.Tiles())
            texts.append(tile->MemoContents->toPlainText());
        return texts;
    }

    static QStringList Entries(const QComboBox* box)
    {
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries.append(box->itemText(i));
        return entries;
    }

    // The placeholder is cleared first so that the set text counts as typed content. A memo
    // showing only its placeholder counts as nothing to save.
    void Compose(const QString& text)
    {
        main->ClearMemoPlaceholder();
        Control<QPlainTextEdit>("MemoContents")->setPlainText(text);
    }

    // Owned through main, set in SetUp.
    RecordingTray* tray = nullptr;
    // Store windows that reached act since the last OpenStore call.
    int opened = 0;
};

// Saving asks a question first. Only Ok writes the message, trimmed, and shows a toast; cancel and
// the close box write nothing.
TEST_F(SavedMessagesTest, ComposeTextIsSavedAsTypedOnlyAfterOk)
{
    SetStore({});
    Compose(QStringLiteral("  첫 줄 ♥ 😀\n둘째 줄  "));
    Control<QLineEdit>("EditTitle")->setText(QStringLiteral(" 제목 "));
    // Cancel and the close box keep the store as it is.
    for (int no : {TFrmToast::kResultCancel, TFrmToast::kResultClosed}) {
        // The reply the fixture gives to the confirm question on the next press.
        answer = no;
        QTest::mouseClick(Control<PictureButton>("btnSaveSMS"), Qt::LeftButton);
        EXPECT_TRUE(Service().savedMessages(QStringLiteral("demo")).isEmpty()) << no;
    }
    // One question per press, both with the same wording, so checking the first is enough.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.first().text, QStringLiteral("문자 내용을 문자 보관함에 저장하시겠습니까?"));
    EXPECT_EQ(questions.first().okCaption, QStringLiteral("보관함 저장(&A)"));
    EXPECT_EQ(questions.first().cancelCaption, QStringLiteral("취소(&C)"));

    answer = TFrmToast::kResultOk;
    QTest::mouseClick(Control<PictureButton>("btnSaveSMS"), Qt::LeftButton);
    const QList<devservice::SavedMessage> saved = Service().savedMessages(QStringLiteral("demo"));
    // Exactly one message after the single Ok, so the two refused presses added nothing.
    ASSERT_EQ(saved.size(), 1);
    // Trimmed, line breaks as LF, characters the Korean code page lacks kept.
    EXPECT_EQ(saved.first().content, QStringLiteral("첫 줄 ♥ 😀\n둘째 줄"));
    // The title is trimmed the same way as the content.
    EXPECT_EQ(saved.first().title, QStringLiteral("제목"));
    EXPECT_EQ(ToastText(), QStringLiteral("메시지 내용을 보관함에 저장하였습니다."));
}

TEST_F(SavedMessagesTest, NothingToSaveIsToldWithoutAQuestion)
{
    // The memo shows only its placeholder.
    Control<QLineEdit>("EditFake")->setFocus();
    // With only the placeholder in the memo, the press ends in a toast before any question or
    // request.
    QTest::mouseClick(Control<PictureButton>("btnSaveSMS"), Qt::LeftButton);
    EXPECT_EQ(ToastText(), QStringLiteral("보관함에 저장하실 메시지 내용이 없습니다."));
    EXPECT_TRUE(questions.isEmpty());
    // No mymsg request is sent when there is nothing to save.
    EXPECT_TRUE(RequestsTo(QStringLiteral("mymsg")).isEmpty());
}

// Ten messages list as nine on page 1 and one on page 2. Each opening asks the service for page 1
// again.
TEST_F(SavedMessagesTest, StoreListsNineAPageAndOpensAtPageOneEachTime)
{
    // 10 messages at 9 a page round up to 2 pages, hence the two combo entries and the "2 페이지"
    // label.
    SetNumberedStore(10);
    OpenStore([this](TFrmMyMsg& store) {
        EXPECT_EQ(Texts(store).size(), 9);
        EXPECT_EQ(Texts(store).first(), QStringLiteral("내용 1"));
        EXPECT_EQ(store.Tiles().at(0)->EditTitle->text(), QStringLiteral("제목1"));
        // Three a row, 10 pixels apart.
        EXPECT_EQ(store.Tiles().at(4)->pos(), QPoint(TFrameMsg::kWidth + 10, TFrameMsg::kHeight + 10));
        // Tile 8 is row 2, column 2, two tile-plus-gap steps on each axis.
        EXPECT_EQ(store.Tiles().at(8)->pos(), QPoint(2 * (TFrameMsg::kWidth + 10), 2 * (TFrameMsg::kHeight + 10)));
        EXPECT_EQ(Entries(store.ComboBoxPage), (QStringList{QStringLiteral("1페이지"), QStringLiteral("2페이지")}));
        EXPECT_EQ(store.LabelTotalCount->text(), QStringLiteral("문자함 전체 개수 : 10 개"));
        EXPECT_EQ(store.LabelPage->text(), QStringLiteral("전체 2 페이지 중 "));

        // setCurrentIndex does not emit activated. Emitting it by hand stands for the user's
        // choice, which is what makes the store list page 2.
        store.ComboBoxPage->setCurrentIndex(1);
        emit store.ComboBoxPage->activated(1);
        EXPECT_EQ(Texts(store), QStringList{QStringLiteral("내용 10")});
        // The single tile on page 2 goes back to the top-left slot.
        EXPECT_EQ(store.Tiles().first()->pos(), QPoint(0, 0));
        EXPECT_EQ(store.ComboBoxPage->currentIndex(), 1);
        QTest::mouseClick(store.ImageExit, Qt::LeftButton);
        return store.result();
    });
    EXPECT_EQ(opened, 1);
    const QList<devservice::RecordedRequest> lists = RequestsTo(QStringLiteral("mymsg"));
    // One listing when the window opens, with page 1 and scale 9, and one for the chosen page 2.
    ASSERT_EQ(lists.size(), 2);
    EXPECT_TRUE(lists.first().fields.contains({QStringLiteral("page"), QStringLiteral("1")}));
    EXPECT_TRUE(lists.first().fields.contains({QStringLiteral("scale"), QStringLiteral("9")}));
    EXPECT_TRUE(lists.last().fields.contains({QStringLiteral("page"), QStringLiteral("2")}));

    // Nine messages make one page; the store opens at page 1 again.
    SetNumberedStore(9);
    OpenStore([](TFrmMyMsg& store) {
        EXPECT_EQ(Texts(store).size(), 9);
        EXPECT_EQ(Entries(store.ComboBoxPage), QStringList{QStringLiteral("1페이지")});
        EXPECT_EQ(store.ComboBoxPage->currentIndex(), 0);
        return int(QDialog::Rejected);
    });
    // OpenStore resets the count, so 1 again means one window for the second opening.
    EXPECT_EQ(opened, 1);
}

TEST_F(SavedMessagesTest, EmptyStoreOrFailedListingIsToldAndTheWindowStaysClosed)
{
    SetStore({});
    // An empty listing never opens the window, so act is not called and opened stays 0.
    OpenStore([](TFrmMyMsg&) { return int(QDialog::Rejected); });
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(ToastText(), QStringLiteral("보관함이 비어있습니다."));

    // The service failing is not an empty store.
    SetNumberedStore(3);
    // The toast from the empty store is hidden so that the next check sees only the failed
    // listing's toast.
    HideToast();
    // A malformed mymsg reply makes the listing fail even though three messages are stored.
    Service().setFault(QStringLiteral("mymsg"), devservice::Fault{devservice::FaultKind::Malformed});
    OpenStore([](TFrmMyMsg&) { return int(QDialog::Rejected); });
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(ToastText().isEmpty());
    // The failure shows some toast, but not the empty-store text.
    EXPECT_NE(ToastText(), QStringLiteral("보관함이 비어있습니다."));
}

TEST_F(SavedMessagesTest, ChosenTileFillsTheComposeAreaAndSwitchesOnlyALongSmsToLms)
{
    const QString line(45, u'가');                       // 90 bytes
    const QString longText = line + QStringLiteral("a"); // 91 bytes
    // Tile 0 holds the 91-byte text, tile 1 the 90-byte one, tile 2 a two-line text. None has a
    // save time.
    SetStore({{QStringLiteral("M1"), QStringLiteral("긴 제목"), longText, QString()},
              {QStringLiteral("M2"), QStringLiteral("짧은 제목"), line, QString()},
              {QStringLiteral("M3"), QStringLiteral("두 줄"), QStringLiteral("첫 줄\n둘째 줄"), QString()}});
    FakeMergeFrame* merge = nullptr;
    // The factory keeps the merge frame it builds so the test can read the header checks it
    // receives.
    main->m_frameDockManager.SetExcelSendModeFrameFactory([&merge](QWidget* owner) {
        merge = new FakeMergeFrame(owner);
        return merge;
    });
    // Visiting the Excel merge tab builds the merge frame through the factory; switching back to
    // Address keeps it in merge.
    main->m_menuSelector.SelectSendTab(SendTab::ExcelMerge);
    main->m_menuSelector.SelectSendTab(SendTab::Address);
    ASSERT_NE(merge, nullptr);

    // SMS with the 90-byte tile stays SMS. SMS with the 91-byte tile turns into LMS and raises a
    // balloon. LMS and MMS keep their type and take the tile's title, while the SMS cases clear
    // the title.
    const struct
    {
        int type;
        int tile;
        int typeAfter;
        QString title;
        bool balloon;
    } cases[] = {
        {MainMenuSelector::kSms, 1, MainMenuSelector::kSms, QString(), false},
        {MainMenuSelector::kSms, 0, MainMenuSelector::kLms, QString(), true},
        {MainMenuSelector::kLms, 0, MainMenuSelector::kLms, QStringLiteral("긴 제목"), false},
        {MainMenuSelector::kMms, 0, MainMenuSelector::kMms, QStringLiteral("긴 제목"), false},
    };
    for (const auto& c : cases) {
        // Labels each case's failures by its type and tile.
        SCOPED_TRACE(c.type * 10 + c.tile);
        main->m_menuSelector.SelectSendType(c.type);
        // An old title, a merge column list and cleared records before each case, so every check
        // sees only this case's effects.
        Control<QLineEdit>("EditTitle")->setText(QStringLiteral("이전 제목"));
        *main->m_excelColumnList = QStringList{QStringLiteral("1=<이름>")};
        tray->balloons.clear();
        merge->headerChecks.clear();
        QString tileText;
        const int result = OpenStore([&](TFrmMyMsg& store) {
            tileText = store.Tiles().at(c.tile)->MemoContents->toPlainText();
            QTest::mouseClick(store.Tiles().at(c.tile)->ImageSelect, Qt::LeftButton);
            return store.result();
        });
        // Clicking a tile's select picture accepts the store window.
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(main->m_menuSelector.sendType, c.typeAfter);
        EXPECT_EQ(Control<QPlainTextEdit>("MemoContents")->toPlainText(), tileText);
        EXPECT_EQ(Control<QLineEdit>("EditTitle")->text(), c.title);
        // Choosing a tile empties the merge column list and hands the merge frame a single false
        // header check.
        EXPECT_TRUE(main->m_excelColumnList->isEmpty());
        EXPECT_EQ(merge->headerChecks, QList<bool>{false});
        // The balloon is shown for 15000 ms, and only when the send type changed.
        EXPECT_EQ(tray->balloons,
                  c.balloon ? QStringList{QStringLiteral(
                      "알림|선택하신 문자내용이 90byte이상이어서 장문발송으로 전환되었습니다.|15000")}
                            : QStringList());
    }

    // A text of two lines: the line break counts two bytes in the tile.
    OpenStore([](TFrmMyMsg& store) {
        EXPECT_EQ(store.Tiles().at(2)->MemoContents->toPlainText(), QStringLiteral("첫 줄\n둘째 줄"));
        // Each Korean character counts 2 bytes and a space 1: "첫 줄" is 5 and "둘째 줄" is 7, which
        // gives 12, plus 2 for the line break makes 14.
        EXPECT_EQ(store.Tiles().at(2)->LabelByte->text(), QStringLiteral("14 Byte"));
        return int(QDialog::Rejected);
    });
}

// Tile edits and deletes go straight to the service with a toast and no question. The window's
// tiles follow each delete.
TEST_F(SavedMessagesTest, TilesSaveTheirEditsAndDeleteTheirMessagesWithoutAQuestion)
{
    SetNumberedStore(4);
    OpenStore([this](TFrmMyMsg& store) {
        TFrameMsg* second = store.Tiles().at(1);
        second->EditTitle->setText(QStringLiteral("새 제목"));
        second->MemoContents->setPlainText(QStringLiteral(" 고친 내용\n둘째 줄 "));
        // The label counts the untrimmed text: 1+4+1+4 = 10 for the first line, 2 for the break
        // and 4+1+2+1 = 8 for the second, 20 in all.
        EXPECT_EQ(second->LabelByte->text(), QStringLiteral("20 Byte"));
        QTest::mouseClick(second->ImageModify, Qt::LeftButton);
        EXPECT_EQ(ToastText(), QStringLiteral("수정되었습니다."));
        // The store lists M1 first, so the second tile is the service's second message.
        const devservice::SavedMessage edited = Service().savedMessages(QStringLiteral("demo")).at(1);
        // Saved trimmed, unlike the byte count shown while editing.
        EXPECT_EQ(edited.content, QStringLiteral("고친 내용\n둘째 줄"));
        EXPECT_EQ(edited.title, QStringLiteral("새 제목"));

        QTest::mouseClick(store.Tiles().at(0)->ImageRemove, Qt::LeftButton);
        EXPECT_EQ(ToastText(), QStringLiteral("삭제되었습니다."));
        // One of four removed at the service.
        EXPECT_EQ(Service().savedMessages(QStringLiteral("demo")).size(), 3);
        // The rest close up at once; the tile itself goes after its click.
        EXPECT_EQ(store.Tiles().size(), 3);
        // The former second tile moves to the first slot.
        EXPECT_EQ(store.Tiles().first(), second);
        EXPECT_EQ(second->pos(), QPoint(0, 0));

        // A message gone from the service meanwhile: the service's answer, the tile stays.
        HideToast();
        // Empties the service while the window still shows three tiles.
        SetNumberedStore(0);
        QTest::mouseClick(second->ImageRemove, Qt::LeftButton);
        EXPECT_EQ(ToastText(), QStringLiteral("보관함에 없는 문자입니다."));
        // A refused delete keeps the tile in the window.
        EXPECT_EQ(store.Tiles().size(), 3);
        return int(QDialog::Rejected);
    });
    // No confirmation was asked for either edit or either delete.
    EXPECT_TRUE(questions.isEmpty());
}

} // namespace
