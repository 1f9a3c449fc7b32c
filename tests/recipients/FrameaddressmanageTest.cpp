/*
 * Drives the recipient address frame of a real main window through its own widgets: hand entry in
 * the TFrameAddrRow window, typing into the grid's phone cells, delete marks, the clear-all
 * question, logout and the balance caps. The fixture starts only the frames, with a balance and an
 * SMS price, and sets the base's onDialog and onQuestion hooks so that modal windows run the
 * test's actions instead of waiting for a user. Message boxes raised by the number check are
 * recorded in messageBoxes and read back through Warnings. Each test then checks the grid model,
 * GetRecipientLines, GetAddressCount and the count labels the main window refreshes.
 */
#include "tests/common/GuiTestBase.h"

#include "app/Quilpostmain.h"
#include "recipients/Addressgridmodel.h"
#include "recipients/Addressgridview.h"
#include "recipients/Frameaddressmanage.h"
#include "recipients/Frameaddrrow.h"
#include "service/Inimodule.h"
#include "service/Inistore.h"
#include "service/Moneycalculator.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Systemutil.h"
#include "service/Utilmodule.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Col = AddressGridModel::Column;

// The text the frame shows when it already holds more rows than the balance covers; the address
// book test finds the same text appended after its own shortage message.
const QString kLongShortBalance = QStringLiteral("잔액이 부족합니다.\n하단 요금충전 버튼을 눌러 충전 후 이용바랍니다.");
// The number check's own warnings, which arrive as recorded system message boxes rather than in
// the toast.
const QString kWrongNumber = QStringLiteral("잘못된 휴대폰 번호입니다. 다시 입력하여 주십시요.");
const QString kDigitsOnly = QStringLiteral("숫자 입력만 해주세요.");

// A real main window, built without its start-up (settings, picture module over the built
// default-edition library, message box, balance), with the address frame docked as the
// start-up docks it. Warnings of the number check come as system message boxes, which the
// base records.
class AddressFrameTest : public GuiTestBase
{
protected:
    void SetUp() override
    {
        // Returns at once when the base set-up failed, so no frame is looked up on a half-built
        // window.
        GuiTestBase::SetUp();
        if (HasFatalFailure())
            return;
        // Balance 100000 at 20 a message, which the hand-entry test reads back as 5,000 affordable
        // messages.
        StartFramesOnly(100000, 20);
        frame = AddressFrame();
        ASSERT_NE(frame, nullptr);
    }

    QStringList Warnings() const
    {
        // Only the texts of the recorded boxes, in the order they came up; tests that run several
        // cases clear messageBoxes between them.
        QStringList texts;
        for (const MessageBoxSeen& box : messageBoxes)
            texts.append(box.text);
        return texts;
    }

    void SetBalance(double money, double smsPrice)
    {
        // Writes the login response's money and SMS price and then recomputes the labels from
        // them; for example 60 at 20 gives three messages.
        ProtocolModule->login->money = money;
        ProtocolModule->login->pay_sms = smsPrice;
        main->RefreshBalance(false);
    }

    // Assumes the frame's model exists; it is returned by reference, so callers change the live
    // grid.
    AddressGridModel& Grid() { return *frame->GridModel(); }
    QString Toast() const { return ToastText(); }
    QString SendCount() const { return Control<QLabel>("LabelSendCount")->text(); }

    // Presses the frame's add button; while the hand-entry window is up, act runs on it.
    // Returns whether the window came up at all.
    bool WithEntryWindow(const std::function<void(TFrameAddrRow&)>& act)
    {
        bool opened = false;
        // While the hook is set, every QDialog the frame runs lands here instead of in a modal
        // loop; a window of any other type fails the test and is answered with 0, that is
        // rejected.
        onDialog = [&](QDialog& dialog) {
            auto* entry = qobject_cast<TFrameAddrRow*>(&dialog);
            if (!entry) {
                ADD_FAILURE() << "another window came up";
                return 0;
            }
            opened = true;
            // The window is shown so that visibility checks and key clicks inside act behave as
            // they would on screen.
            entry->show();
            entry->activateWindow();
            act(*entry);
            if (entry->isVisible()) // a test that leaves it open still gets its button back
                entry->reject();
            // The result goes back to the frame as the dialog's answer, so accepting or rejecting
            // inside act decides whether a row is added.
            return entry->result();
        };
        frame->ImageAddAddressClick();
        // The hook is cleared right after the press, so a later window is not caught by this
        // test's act.
        onDialog = nullptr;
        // Lets the grid and the count labels catch up before the caller checks them.
        QCoreApplication::processEvents();
        return opened;
    }

    static void TypePhone(TFrameAddrRow& entry, const QString& text)
    {
        // Clears and then types key by key, so each character passes through the box's input
        // filtering as a user's would; the hand-entry test shows letters being dropped this way.
        entry.EditPhone->clear();
        QTest::keyClicks(entry.EditPhone, text);
    }

    QRect CellRect(int row, int column) const
    {
        // The rectangle is in viewport coordinates, which is what the mouse click on the viewport
        // expects.
        return frame->ListView->visualRect(frame->ListView->model()->index(row, column));
    }
    void ClickCell(int row, int column)
    {
        QTest::mouseClick(frame->ListView->viewport(), Qt::LeftButton, {}, CellRect(row, column).center());
    }
    // Clicks the cell, types into the editor that opens and confirms with Enter.
    void TypeIntoCell(int row, int column, const QString& text)
    {
        // Relies on the view opening a QLineEdit as an index widget on a single click; the ASSERTs
        // end this helper early, leaving the calling test to go on.
        ClickCell(row, column);
        QWidget* editor = frame->ListView->indexWidget(frame->ListView->model()->index(row, column));
        ASSERT_NE(editor, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor stores its text on the next turn
    }

    // Owned by the main window; the fixture only keeps the pointer.
    TFrameAddressManage* frame = nullptr;
};

TEST_F(AddressFrameTest, DesignedControlsPicturesAndGrid)
{
    // Every designed child must be found by its object name.
    for (const char* name : {"PanelTopTile", "ImageListTitle", "PanelMain", "ListView", "PanelBottom",
                             "ImageAddAddress", "ImageShowAddress", "ImageSelectExcel", "ImageClear",
                             "ImageCsvConverte", "ImageSelectText", "BtnSplitSetting"})
        EXPECT_NE(frame->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    const std::pair<PictureButton*, const char*> pictures[] = {
        {frame->ImageShowAddress, "BTN_ADD_DIARY_NOR"}, {frame->ImageSelectExcel, "BTN_EXCEL_SELECT_NOR"},
        {frame->ImageSelectText, "BTN_SELECT_TEXT_NOR"}, {frame->ImageClear, "BTN_RESET_NOR"},
        {frame->ImageAddAddress, "BTN_ADD_INPUT_NOR"}, {frame->ImageCsvConverte, "BTN_CSV_CONVERTE_NOR"},
        {frame->ImageListTitle, "BG_MAIN_LIST_TITLE"},
    };
    // Each picture button must show its normal-state picture right after start-up.
    for (const auto& [button, picture] : pictures)
        EXPECT_EQ(button->CurrentPicture(), QLatin1String(picture)) << picture;
    EXPECT_EQ(frame->ImageAddAddress->toolTip(), QStringLiteral("연락처를 수동으로 입력합니다."));
    EXPECT_FALSE(frame->ImageSelectText->isVisibleTo(frame));
    EXPECT_FALSE(frame->BtnSplitSetting->isVisibleTo(frame));
    EXPECT_EQ(frame->PanelTopTile->frameShape(), QFrame::NoFrame); // InitForm ran

    // Builds one flat description of the popup menu: each action's object name, with "|-" added
    // for separators, so order and separators are checked in a single comparison.
    QStringList menu;
    for (QAction* action : frame->PopupMenu1->actions())
        menu.append(action->objectName() + (action->isSeparator() ? QStringLiteral("|-") : QString()));
    EXPECT_EQ(menu, (QStringList{QStringLiteral("N1"), QStringLiteral("N4"), QStringLiteral("N5"), QStringLiteral("N3|-"),
                                 QStringLiteral("menuSelectTab"), QStringLiteral("menuSelectComma"),
                                 QStringLiteral("N2|-")}));
    // Choosing comma splitting stores the split mode "1" in the preferences.
    frame->menuSelectCommaClick();
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("select_splitmode"), QString()), QStringLiteral("1"));

    // Column widths are fixed at start-up; the grid starts with one blank row whose number is not
    // counted, so the send count reads zero.
    const int widths[] = {174, 203, 81, 82};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(frame->ListView->columnWidth(column), widths[column]);
    EXPECT_EQ(frame->ListView->rowHeight(0), 22);
    EXPECT_EQ(Grid().rowCount(), 1);
    EXPECT_EQ(SendCount(), QStringLiteral("0건"));
}

TEST_F(AddressFrameTest, HandEntryAddsTheContactAndTheCountsFollow)
{
    // First contact: a name with surrounding spaces and a phone typed with letters, confirmed with
    // Enter in the phone box, which accepts and closes the window.
    ASSERT_TRUE(WithEntryWindow([](TFrameAddrRow& entry) {
        EXPECT_EQ(entry.Label1->text(), QStringLiteral("연락처 추가 입력"));
        EXPECT_EQ(entry.EditPhone->placeholderText(), QStringLiteral("전화번호 입력(필수)"));
        entry.EditName->setText(QStringLiteral(" 홍길동 ")); // QTest types ASCII only
        QTest::keyClicks(entry.EditPhone, QStringLiteral("010a1234-x"));
        EXPECT_EQ(entry.EditPhone->text(), QStringLiteral("0101234-")); // letters are taken back
        TypePhone(entry, QStringLiteral("01012345678"));
        QTest::keyClick(entry.EditPhone, Qt::Key_Return);
        EXPECT_FALSE(entry.isVisible());
    }));
    // Second contact: a number without a name, confirmed with the add button.
    ASSERT_TRUE(WithEntryWindow([](TFrameAddrRow& entry) {
        TypePhone(entry, QStringLiteral("0709876543"));
        entry.ImageAddAddressClick();
    }));
    EXPECT_EQ(Grid().rowCount(), 2);
    // Hand-entered rows carry the typed source mark and a delete mark.
    EXPECT_EQ(Grid().Cell(0, Col::SourceColumn), QStringLiteral("직접입력"));
    EXPECT_EQ(Grid().Cell(0, Col::DeleteColumn), QStringLiteral("삭제"));
    // Recipient lines are "name=phone" with the name trimmed; an empty name leaves the line
    // starting with "=".
    EXPECT_EQ(frame->GetRecipientLines(),
              (QStringList{QStringLiteral("홍길동=01012345678"), QStringLiteral("=0709876543")}));
    EXPECT_EQ(frame->GetAddressCount(), 2);
    EXPECT_EQ(SendCount(), QStringLiteral("2건"));
    // 100000 at 20 a message gives 5,000 affordable; after two rows, 5,000 - 2 = 4,998 are left,
    // shown with a thousands separator.
    EXPECT_EQ(Control<QLabel>("LabelRemainCount")->text(), QStringLiteral("5,000건"));
    EXPECT_EQ(Control<QLabel>("LabelLeftCount")->text(), QStringLiteral("4,998건"));
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join(u'|').toStdString();
}

TEST_F(AddressFrameTest, HandEntryRefusesMissingAndInvalidNumbers)
{
    // Each case gives the phone typed and what it should raise: an empty number gets only a toast,
    // a too-short number is refused with no message at all, and the other two get only the number
    // check's warning.
    const struct
    {
        QString phone;
        QString toast;   // the message box
        QString warning; // the number check's own warning
    } cases[] = {
        {QString(), QStringLiteral("전화번호를 입력해주세요.(필수)"), QString()},
        {QStringLiteral("01012"), QString(), QString()},
        {QStringLiteral("02112345678"), QString(), kWrongNumber},
        {QStringLiteral("010-1234-5678"), QString(), kDigitsOnly},
    };
    for (const auto& c : cases) {
        // Toast and recorded boxes are reset so each case sees only its own output.
        HideToast();
        messageBoxes.clear();
        ASSERT_TRUE(WithEntryWindow([&](TFrameAddrRow& entry) {
            TypePhone(entry, c.phone);
            entry.ImageAddAddressClick();
            EXPECT_TRUE(entry.isVisible()) << c.phone.toStdString(); // stays open
            EXPECT_EQ(Toast(), c.toast) << c.phone.toStdString();
        }));
        // Warnings are compared once the window is closed, against an empty list when the case
        // expects none.
        EXPECT_EQ(Warnings(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning}) << c.phone.toStdString();
        EXPECT_EQ(frame->GetAddressCount(), 0);
    }

    // Enter on an invalid number empties the box and keeps the window.
    ASSERT_TRUE(WithEntryWindow([&](TFrameAddrRow& entry) {
        // Enter on a too-short number empties the box and keeps the window; only Escape closes it,
        // rejecting, so still no row is added.
        TypePhone(entry, QStringLiteral("01012"));
        QTest::keyClick(entry.EditPhone, Qt::Key_Return);
        EXPECT_TRUE(entry.isVisible());
        EXPECT_TRUE(entry.EditPhone->text().isEmpty());
        QTest::keyClick(entry.EditPhone, Qt::Key_Escape);
        EXPECT_FALSE(entry.isVisible());
    }));
    EXPECT_EQ(frame->GetAddressCount(), 0);
}

TEST_F(AddressFrameTest, LeavingThePhoneBoxChecksTheNumber)
{
    ASSERT_TRUE(WithEntryWindow([&](TFrameAddrRow& entry) {
        // The box must really hold the focus first, since the check runs when the focus leaves it;
        // processing events applies the focus change.
        entry.EditPhone->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(entry.EditPhone->hasFocus());
        // An invalid number is emptied and the box takes the focus back.
        QTest::keyClicks(entry.EditPhone, QStringLiteral("02112345678"));
        // Tab moves the focus on, which runs the check; the invalid number is emptied and the box
        // takes the focus back, with one warning.
        QTest::keyClick(entry.EditPhone, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(entry.EditPhone->text().isEmpty());
        EXPECT_TRUE(entry.EditPhone->hasFocus());
        EXPECT_EQ(Warnings(), QStringList{kWrongNumber});
        // A valid one stays, and the focus moves on.
        QTest::keyClicks(entry.EditPhone, QStringLiteral("01055556666"));
        QTest::keyClick(entry.EditPhone, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(entry.EditPhone->text(), QStringLiteral("01055556666"));
        EXPECT_FALSE(entry.EditPhone->hasFocus());
        // The valid number raised no second warning.
        EXPECT_EQ(Warnings().size(), 1);
    }));
    EXPECT_EQ(frame->GetAddressCount(), 0); // leaving the box adds nothing
}

TEST_F(AddressFrameTest, TypedPhoneIsMarkedOnEnterAndAnInvalidOneDeletesItsRow)
{
    // Two rows added straight into the grid with the address book source; the labels are refreshed
    // before the count is read.
    frame->AddAddress(QStringLiteral("가"), QStringLiteral("01011112222"), AddressGridModel::kAddressBook, true);
    frame->AddAddress(QStringLiteral("나"), QStringLiteral("01033334444"), AddressGridModel::kAddressBook, true);
    main->RefreshBalance(false);
    EXPECT_EQ(SendCount(), QStringLiteral("2건"));

    // Editing a phone cell and confirming with Enter turns that row into a typed one, with the
    // typed source mark and a delete mark.
    TypeIntoCell(1, Col::PhoneColumn, QStringLiteral("01099998888"));
    EXPECT_EQ(Grid().Cell(1, Col::PhoneColumn), QStringLiteral("01099998888"));
    EXPECT_EQ(Grid().Cell(1, Col::SourceColumn), QStringLiteral("직접입력"));
    EXPECT_EQ(Grid().Cell(1, Col::DeleteColumn), QStringLiteral("삭제"));

    // A too-short number confirmed in a cell deletes its whole row without any warning; the edited
    // number of the other row stays.
    TypeIntoCell(0, Col::PhoneColumn, QStringLiteral("12345"));
    EXPECT_EQ(Grid().rowCount(), 1);
    EXPECT_EQ(frame->GetRecipientLines(), QStringList{QStringLiteral("나=01099998888")});
    EXPECT_EQ(SendCount(), QStringLiteral("1건"));
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join(u'|').toStdString();

    // An invalid number opened in the editor starts empty (after the check's warning).
    Grid().SetCell(0, Col::PhoneColumn, QStringLiteral("02112345678"));
    // Clicking the name cell first moves the current cell off the phone, so the next click opens a
    // fresh phone editor that checks the stored text and starts empty.
    ClickCell(0, Col::NameColumn);
    ClickCell(0, Col::PhoneColumn);
    auto* edit = qobject_cast<QLineEdit*>(frame->ListView->indexWidget(Grid().index(0, Col::PhoneColumn)));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(Warnings(), QStringList{kWrongNumber});
}

TEST_F(AddressFrameTest, DeleteMarkDeletesItsRowOnceTheGridWasClicked)
{
    // Three typed rows added directly with the last argument true.
    for (const char* phone : {"01011112222", "01033334444", "01055556666"})
        frame->AddAddress(QString(), QLatin1String(phone), AddressGridModel::kTyped, true);

    // The first click on the grid arms the marks; it deletes nothing.
    ClickCell(1, Col::DeleteColumn);
    EXPECT_EQ(Grid().rowCount(), 3);
    EXPECT_TRUE(frame->m_gridClicked);
    // Now the mark deletes its row, here the middle one, and the count follows.
    ClickCell(1, Col::DeleteColumn);
    EXPECT_EQ(frame->GetRecipientLines(),
              (QStringList{QStringLiteral("=01011112222"), QStringLiteral("=01055556666")}));
    EXPECT_EQ(SendCount(), QStringLiteral("2건"));
    // The source column is never selected.
    ClickCell(0, Col::SourceColumn);
    EXPECT_NE(frame->ListView->currentIndex(), Grid().index(0, Col::SourceColumn));

    // Each click deletes the row under it, so two clicks on row 0 remove both remaining rows; the
    // grid falls back to its single blank row and a zero count.
    ClickCell(0, Col::DeleteColumn);
    ClickCell(0, Col::DeleteColumn);
    EXPECT_EQ(frame->GetAddressCount(), 0);
    EXPECT_EQ(Grid().rowCount(), 1);
    EXPECT_EQ(SendCount(), QStringLiteral("0건"));
}

TEST_F(AddressFrameTest, BalanceCapsWhatCanBeAddedByHand)
{
    // 60 at 20 a message covers exactly three.
    SetBalance(60, 20); // three SMS
    EXPECT_EQ(Control<QLabel>("LabelRemainCount")->text(), QStringLiteral("3건"));
    for (const char* phone : {"01011112222", "01033334444", "01055556666"})
        frame->AddAddress(QString(), QLatin1String(phone), AddressGridModel::kTyped, false);
    // With the last argument false the balance cap applies: a fourth row is refused, and no toast
    // says so.
    frame->AddAddress(QString(), QStringLiteral("01077778888"), AddressGridModel::kTyped, false);
    EXPECT_EQ(frame->GetAddressCount(), 3); // the fourth is refused without a word
    EXPECT_TRUE(Toast().isEmpty());

    // Three rows: the window opens, says the balance is short and adds nothing.
    ASSERT_TRUE(WithEntryWindow([&](TFrameAddrRow& entry) {
        TypePhone(entry, QStringLiteral("01077778888"));
        entry.ImageAddAddressClick();
        EXPECT_FALSE(entry.isVisible());
    }));
    EXPECT_EQ(Toast(), QStringLiteral("잔액이 부족합니다."));
    EXPECT_EQ(frame->GetAddressCount(), 3);

    // Four rows: the frame says so itself and opens no window.
    HideToast();
    // With the last argument true the cap is passed, so the grid holds four rows for three
    // affordable messages.
    frame->AddAddress(QString(), QStringLiteral("01077778888"), AddressGridModel::kAddressBook, true);
    // At four rows no window comes up at all, so the helper returns false, and the frame shows its
    // longer shortage text.
    EXPECT_FALSE(WithEntryWindow([](TFrameAddrRow&) {}));
    EXPECT_EQ(Toast(), kLongShortBalance);
}

TEST_F(AddressFrameTest, DeleteAllOnlyOnTheDeleteButton)
{
    frame->AddAddress(QStringLiteral("가"), QStringLiteral("01011112222"), AddressGridModel::kTyped, true);
    frame->AddAddress(QStringLiteral("나"), QStringLiteral("01033334444"), AddressGridModel::kTyped, true);
    // Each case answers the clear-all question in one way and gives the rows expected after it;
    // closing the box without a button keeps the rows, as cancel does.
    const struct
    {
        const char* how;
        std::function<void(TFrmToast&)> answer;
        int left;
    } cases[] = {
        {"cancel", [](TFrmToast& t) { t.findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click(); }, 2},
        {"close box", [](TFrmToast& t) { t.close(); }, 2},
        {"delete", [](TFrmToast& t) { t.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click(); }, 0},
    };
    for (const auto& c : cases) {
        QString asked;
        // The hook stands in for the question box's modal run: it records the message, shows the
        // box, answers it and returns the box's result to the frame.
        onQuestion = [&](TFrmToast& toast) {
            asked = toast.Message();
            toast.show();
            c.answer(toast);
            return toast.result();
        };
        frame->ImageClearClick();
        EXPECT_EQ(asked, QStringLiteral("모든 연락처를 삭제하시겠습니까?")) << c.how;
        EXPECT_EQ(frame->GetAddressCount(), c.left) << c.how;
    }
    // After the delete answer the grid is back to its one blank row.
    EXPECT_EQ(Grid().rowCount(), 1);
    EXPECT_EQ(SendCount(), QStringLiteral("0건"));

    // While the message box shows a message the button does nothing.
    frame->AddAddress(QString(), QStringLiteral("01011112222"), AddressGridModel::kTyped, true);
    // While the message box shows any message, pressing the clear button neither asks nor deletes.
    main->ShowToast(QStringLiteral("알림"));
    frame->ImageClearClick();
    EXPECT_EQ(frame->GetAddressCount(), 1);
}

TEST_F(AddressFrameTest, LogoutEmptiesTheGrid)
{
    frame->AddAddress(QStringLiteral("가"), QStringLiteral("01011112222"), AddressGridModel::kTyped, true);
    frame->AddAddress(QStringLiteral("나"), QStringLiteral("01033334444"), AddressGridModel::kTyped, true);
    // Called through the IRecipientFrame interface, as the main window's logout would reach it.
    static_cast<IRecipientFrame*>(frame)->ResetOnLogout();
    EXPECT_EQ(Grid().rowCount(), 1);
    // The grid keeps one row, with all four cells empty.
    for (int column = 0; column < 4; ++column)
        EXPECT_TRUE(Grid().Cell(0, column).isEmpty());
    EXPECT_TRUE(frame->GetRecipientLines().isEmpty());
}

TEST_F(AddressFrameTest, FiftyThousandWithoutSplitSendingIsWarnedAfterAdding)
{
    // Rows are filled on the model directly, bypassing AddAddress; each number is "010" followed
    // by the row index padded to eight digits, so row 7 gives 01000000007.
    Grid().SetRowCount(49999);
    for (int row = 0; row < 49999; ++row)
        Grid().SetExcelRow(row, QString(), QStringLiteral("010%1").arg(row, 8, 10, QLatin1Char('0')));
    const QString warning =
        QStringLiteral("5만건 이상 대량 문자 발송 시\n분할발송으로 발송부탁드립니다.\n예) 10분당 10,000건 씩 발송)");
    // 10,000,000 at 20 a message covers 500,000, so the balance never stops these adds.
    SetBalance(10000000, 20);
    // 49,999 with one more typed: 50,000 and the box unticked.
    ASSERT_TRUE(WithEntryWindow([](TFrameAddrRow& entry) { QTest::keyClick(entry.EditName, Qt::Key_Escape); }));
    EXPECT_NE(Toast(), warning);
    // Adding one more makes 50,000 with the split box unticked, and the split-sending warning
    // follows the add.
    ASSERT_TRUE(WithEntryWindow([](TFrameAddrRow& entry) {
        TypePhone(entry, QStringLiteral("01099999999"));
        entry.ImageAddAddressClick();
    }));
    EXPECT_EQ(frame->GetAddressCount(), 50000);
    EXPECT_EQ(Toast(), warning);

    HideToast();
    // With the split box ticked, opening and closing the window at 50,000 rows leaves no message.
    Control<QCheckBox>("CheckBoxSplit")->setChecked(true);
    ASSERT_TRUE(WithEntryWindow([](TFrameAddrRow& entry) { entry.ImageExitClick(); }));
    EXPECT_TRUE(Toast().isEmpty());
}

} // namespace
