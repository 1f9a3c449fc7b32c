/*
 * Drives the send window's compose area through its real widgets. It uses the send-window
 * fixture's helpers (FocusMemo, LeaveMemo, Type, MemoText and Control by object name) and checks
 * what the widgets show against the ComposeRules functions. The memo's tag carries either the
 * current byte count or the placeholder marker, so tests read both the byte label and the tag.
 * Tests switch the send type through the menu selector where a case needs LMS. Dialogs are
 * answered through the fixture's onDialog hook or its preset answer value, and QuestionTexts
 * reports what was asked.
 */
#include "tests/app/SendWindowFixture.h"

#include "app/Composerules.h"
#include "app/Mainmenuselector.h"
#include "app/Specialcharselect.h"
#include "service/Moduleselector.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using ComposeArea = SendWindowFixture;

// Serves both as a full SMS typed in one go and as the expected result when longer Hangul text is
// cut to the SMS limit.
const QString kHangul45 = QString(45, QChar(0xAC00)); // 45 x "가", 90 bytes

// Focusing an untouched memo clears the placeholder and drops the tag to 0. Leaving an emptied
// memo brings the placeholder and its tag back.
TEST_F(ComposeArea, PlaceholderShowsUntilTheMemoTakesTheFocusAndComesBackWhenLeftEmpty)
{
    EXPECT_EQ(MemoText(), ComposeRules::GetMemoPlaceholderText());
    EXPECT_EQ(main->MemoTag(), ComposeRules::PlaceholderTag);
    // The placeholder is drawn in light grey, which tells it apart from typed text.
    EXPECT_EQ(Control<QPlainTextEdit>("MemoContents")->palette().color(QPalette::Text), QColor(192, 192, 192));

    FocusMemo();
    EXPECT_EQ(MemoText(), QString());
    EXPECT_EQ(main->MemoTag(), 0);
    Type(QStringLiteral("ab"));
    EXPECT_EQ(Control<QLabel>("LabelByte")->text(), QStringLiteral("2"));

    // The memo is cleared before leaving because the placeholder only returns when nothing but
    // whitespace is left.
    Control<QPlainTextEdit>("MemoContents")->clear();
    LeaveMemo();
    EXPECT_EQ(MemoText(), ComposeRules::GetMemoPlaceholderText());
    EXPECT_EQ(main->MemoTag(), ComposeRules::PlaceholderTag);
}

TEST_F(ComposeArea, TypingKeepsAnSmsWithinNinetyBytes)
{
    // The limit checks below depend on the SMS send type, so the test stops here if the window
    // starts in another type.
    ASSERT_EQ(main->m_menuSelector.sendType, MainMenuSelector::kSms);
    FocusMemo();
    Type(kHangul45);
    EXPECT_EQ(MemoText(), kHangul45);
    EXPECT_EQ(Control<QLabel>("LabelByte")->text(), QStringLiteral("90"));
    // Both the double-byte and the single-byte key are refused at 90 bytes, because the key filter
    // looks at the current count in the tag, not at the size of the new character.
    Type(QStringLiteral("나a"));
    EXPECT_EQ(MemoText(), kHangul45); // the key filter drops characters at the limit
    // Backspace still works at the limit.
    QTest::keyClick(Control<QPlainTextEdit>("MemoContents"), Qt::Key_Backspace);
    // Deleting one double-byte character takes two bytes off, 90 to 88.
    EXPECT_EQ(Control<QLabel>("LabelByte")->text(), QStringLiteral("88"));

    // A paste is not filtered by keys: the change rules keep the first 90 bytes.
    Control<QPlainTextEdit>("MemoContents")->clear();
    // insertPlainText bypasses the key filter, so only the change rules can hold the text to the
    // limit here.
    Control<QPlainTextEdit>("MemoContents")->insertPlainText(QString(100, QLatin1Char('x')));
    EXPECT_EQ(MemoText(), QString(90, QLatin1Char('x')));
    // The tag follows the byte count of the cut text: 90 single-byte characters make 90.
    EXPECT_EQ(main->MemoTag(), 90);
}

TEST_F(ComposeArea, BackslashBecomesWonSignAndLineBreaksCountTwo)
{
    FocusMemo();
    // A typed line break counts two bytes, as a CR LF pair would.
    Type(QStringLiteral("\n"));
    EXPECT_EQ(Control<QLabel>("LabelByte")->text(), QStringLiteral("2"));
    Type(QStringLiteral("a\\"));
    // The typed backslash is rewritten to the full-width won sign U+FFE6, which counts two bytes:
    // 2 for the line break, 1 for a and 2 for the sign give the 5 below.
    EXPECT_EQ(MemoText(), QStringLiteral("\na\uFFE6"));
    EXPECT_EQ(Control<QLabel>("LabelByte")->text(), QStringLiteral("5"));
}

TEST_F(ComposeArea, AdvertisementBoxWrapsTheTextAndUntickingEmptiesIt)
{
    // Ticking the box on an empty memo yields the template alone, ending with the deny number the
    // module selector supplies.
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    Control<QCheckBox>("CheckBoxDenyNumber")->click();
    const QString expected = QStringLiteral("(광고)업체명\n\n연락처\n\n무료거부") + ModuleSelector().GetDenyNumber();
    EXPECT_EQ(MemoText(), expected);
    // Once the template fills the memo, the tag holds its byte count instead of the placeholder
    // tag.
    EXPECT_EQ(main->MemoTag(), ComposeRules::ByteCount(expected));

    // Unticking takes the template out again, and with nothing left the placeholder returns.
    Control<QCheckBox>("CheckBoxDenyNumber")->click();
    EXPECT_EQ(MemoText(), ComposeRules::GetMemoPlaceholderText());
}

TEST_F(ComposeArea, DeleteQuestionDeletesOnlyOnOk)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    FocusMemo();
    Type(QStringLiteral("지울 내용"));
    Control<QLineEdit>("EditTitle")->setText(QStringLiteral("제목"));

    // Neither Cancel nor closing the question box may touch the memo or the title. Each round must
    // still ask exactly one question.
    for (int keep : {TFrmToast::kResultCancel, TFrmToast::kResultClosed}) {
        // The recorded questions are cleared per round so each round's single question is checked
        // on its own.
        questions.clear();
        answer = keep;
        QTest::mouseClick(Control<PictureButton>("ImageDeleteKeyWord"), Qt::LeftButton);
        ASSERT_EQ(QuestionTexts(), QStringList{ComposeRules::DeleteQuestionText()});
        EXPECT_EQ(MemoText(), QStringLiteral("지울 내용"));
        EXPECT_EQ(Control<QLineEdit>("EditTitle")->text(), QStringLiteral("제목"));
    }

    answer = TFrmToast::kResultOk;
    QTest::mouseClick(Control<PictureButton>("ImageDeleteKeyWord"), Qt::LeftButton);
    // After Ok the memo falls back to the placeholder and the title is emptied as well.
    EXPECT_EQ(MemoText(), ComposeRules::GetMemoPlaceholderText());
    EXPECT_EQ(Control<QLineEdit>("EditTitle")->text(), QString());
}

TEST_F(ComposeArea, NameTokenAndMergeColumnsAreForgottenWhenTheirTokensLeaveTheText)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    FocusMemo();
    Type(QStringLiteral("님 안녕"));
    QTextCursor cursor = Control<QPlainTextEdit>("MemoContents")->textCursor();
    // The caret moves to the start so the name token lands before the existing text.
    cursor.setPosition(0);
    Control<QPlainTextEdit>("MemoContents")->setTextCursor(cursor);
    QTest::mouseClick(Control<PictureButton>("btnSetName"), Qt::LeftButton);
    EXPECT_EQ(MemoText(), QStringLiteral("[이름]님 안녕"));
    EXPECT_TRUE(main->m_hasNameField);

    *main->m_excelColumnList = QStringList{QStringLiteral("1=<금액>"), QStringLiteral("2=<날짜>")};
    // setPlainText replaces the text directly. The name-flag and column-list checks run when the
    // memo is left.
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("[이름]님 <날짜>"));
    LeaveMemo();
    EXPECT_TRUE(main->m_hasNameField);
    EXPECT_EQ(main->m_excelColumnList->size(), 2); // one token left keeps both lines

    FocusMemo();
    // With neither the name token nor any column token left, leaving the memo clears the flag and
    // empties the whole column list.
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("안녕"));
    LeaveMemo();
    EXPECT_FALSE(main->m_hasNameField);
    EXPECT_TRUE(main->m_excelColumnList->isEmpty());
}

TEST_F(ComposeArea, SwitchingToSmsCutsTheTextAndEmptiesTheTitle)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    FocusMemo();
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QString(75, QChar(0xAC00))); // 150 bytes
    Control<QLineEdit>("EditTitle")->setText(QStringLiteral("제목"));
    // Switching to SMS cuts the 150 bytes to their first 90 and empties the title.
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    EXPECT_EQ(MemoText(), kHangul45);
    EXPECT_EQ(Control<QLabel>("LabelByte")->text(), QStringLiteral("90"));
    EXPECT_EQ(Control<QLineEdit>("EditTitle")->text(), QString());

    // The placeholder is left alone.
    Control<QPlainTextEdit>("MemoContents")->clear();
    LeaveMemo();
    // The placeholder text is longer than the SMS limit, yet the switch must not cut it.
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    EXPECT_EQ(MemoText(), ComposeRules::GetMemoPlaceholderText());
}

TEST_F(ComposeArea, TitleBoxTakesFiftyCharactersAndEscapeEmptiesIt)
{
    Control<QLineEdit>("EditTitle")->setFocus();
    // Sixty typed characters stop at the title's limit, and Escape then empties the box.
    QTest::keyClicks(Control<QLineEdit>("EditTitle"), QString(60, QLatin1Char('t')));
    EXPECT_EQ(Control<QLineEdit>("EditTitle")->text().size(), ComposeRules::TitleMaxLength);
    QTest::keyClick(Control<QLineEdit>("EditTitle"), Qt::Key_Escape);
    EXPECT_EQ(Control<QLineEdit>("EditTitle")->text(), QString());
}

TEST_F(ComposeArea, SizeToggleSwitchesBetweenSmallAndLargeMemo)
{
    // Each click on the label flips the memo between the large and small heights and swaps the
    // caption with it.
    QTest::mouseClick(Control<QLabel>("lblInputToggle"), Qt::LeftButton);
    EXPECT_EQ(Control<QPlainTextEdit>("MemoContents")->height(), ComposeRules::LargeMemoHeight);
    EXPECT_EQ(Control<QLabel>("lblInputToggle")->text(), QStringLiteral("입력창 작게"));
    QTest::mouseClick(Control<QLabel>("lblInputToggle"), Qt::LeftButton);
    EXPECT_EQ(Control<QPlainTextEdit>("MemoContents")->height(), ComposeRules::SmallMemoHeight);
    EXPECT_EQ(Control<QLabel>("lblInputToggle")->text(), QStringLiteral("입력창 크게"));
}

TEST_F(ComposeArea, SpecialCharacterPickerInsertsAtTheCaretUnderTheChangeRules)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    QString inserted;
    // The picker is driven from inside onDialog: it picks the first character label, closes, and
    // its result is returned as the dialog's result.
    onDialog = [&inserted](QDialog& dialog) {
        auto* picker = qobject_cast<TfrmSpecialCharSelcte*>(&dialog);
        EXPECT_NE(picker, nullptr);
        // Returning 0 instead of using a null picker keeps the failure to the single EXPECT above.
        if (!picker)
            return 0;
        QLabel* first = picker->CharacterLabels().first();
        inserted = first->text();
        picker->Label1Click(first);
        picker->ImageExitClick();
        return dialog.result();
    };
    QTest::mouseClick(Control<PictureButton>("btnSelectSpecialChar"), Qt::LeftButton);
    // The test stops here if the dialog never ran or the label was empty, since the checks below
    // would then compare nothing.
    ASSERT_FALSE(inserted.isEmpty());
    // The placeholder made room for the character, which the byte counter counts.
    EXPECT_EQ(MemoText(), inserted);
    // The byte label counts only the inserted character, which shows the placeholder text was not
    // counted with it.
    EXPECT_EQ(Control<QLabel>("LabelByte")->text(), QString::number(ComposeRules::ByteCount(inserted)));
}

} // namespace
