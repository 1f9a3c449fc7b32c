/*
 * Drives the message preview from the send window: each test sets the send type, sender,
 * recipients and compose text through the main window's controls, clicks the preview button and
 * reads the window the global FormMsgPreview points to. Before opening, the preview checks
 * recipients, message and sender, and shows a toast instead when a check fails. Once open, it
 * shows a four-line summary and one tile per recipient, at most six, each holding that recipient's
 * text after name or merge substitution and its byte count. A later preview reuses the window and
 * replaces its tiles, and no preview sends anything to the service.
 */
#include "tests/app/SendWindowFixture.h"

#include "app/Mainmenuselector.h"
#include "app/Programstart.h"
#include "app/Sendflow.h"
#include "app/compose/Formmsgpreview.h"
#include "app/compose/Framemessagepreview.h"
#include "tests/common/FakeMergeFrame.h"
#include "widgets/Picturebutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class MessagePreviewTest : public SendWindowFixture
{
protected:
    void Compose(const QString& text)
    {
        // The placeholder is cleared first so the typed text is taken as the message; a cleared
        // memo with the placeholder shown counts as empty.
        main->ClearMemoPlaceholder();
        Control<QPlainTextEdit>("MemoContents")->setPlainText(text);
    }

    void Preview() { QTest::mouseClick(Control<PictureButton>("ImagePreview"), Qt::LeftButton); }

    void SetSender(const QString& sender)
    {
        // The item is added before it is made current, so setCurrentText can select it even when
        // the box is not editable.
        Control<QComboBox>("EditSender")->addItem(sender);
        Control<QComboBox>("EditSender")->setCurrentText(sender);
    }

    // Null until the first preview has opened a window, so callers check it or assert on it.
    TFormMsgPreview* Window() const { return FormMsgPreview; }

    // Gives an empty list while no preview window exists.
    QStringList TileTexts() const
    {
        QStringList texts;
        if (Window())
            for (const TFrameMessagePreview* tile : Window()->Previews())
                texts.append(tile->MemoContents->toPlainText());
        return texts;
    }

    // Assumes the window exists; callers assert that first.
    QStringList Summary() const
    {
        const TFormMsgPreview* w = Window();
        return {w->LabelInfo->text(), w->LabelInfoTwo->text(), w->LabelLine3->text(), w->LabelLine4->text()};
    }
};

TEST_F(MessagePreviewTest, TenRecipientsGiveSixTilesWithTheirNamesAndTheFullSummary)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    Compose(QStringLiteral("[이름]님 안녕하세요"));
    QStringList lines;
    // Each line is name=number; i is padded to two digits, so i=3 gives customer 3 with a number
    // ending 5603.
    for (int i = 0; i < 10; ++i)
        lines.append(QStringLiteral("고객%1=010-1234-56%2").arg(i).arg(i, 2, 10, QLatin1Char('0')));
    SetRecipients(lines);
    SetSender(QStringLiteral("0212345678"));
    Control<QCheckBox>("CheckBoxSplit")->setChecked(true);
    Control<QDateEdit>("DateTimePicker")->setDate(QDate(2026, 12, 24));
    Control<QComboBox>("ComboBoxHour")->setCurrentIndex(9);
    Control<QComboBox>("ComboBoxMinute")->setCurrentIndex(5);

    Preview();
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_FALSE(Window()->isModal());
    // The reservation shows although it is not ticked.
    EXPECT_EQ(Summary(), (QStringList{QStringLiteral("[ 발송 유형 : 장문메시지 ] "),
                                      QStringLiteral("[ 전체 발송 개수 : 10건 ] [ 보내는 사람 번호 : 0212345678 ]"),
                                      QStringLiteral("[ 분할발송 사용 : 분할발송 사용함 ] [ 수신거부 사용 : 수신거부 사용안함 ] "),
                                      QStringLiteral("[ 예약발송 사용 : 예약발송 사용안함 ] [ 예약 발송일 : 2026-12-24 09시 05분 ]")}));
    const QList<TFrameMessagePreview*> tiles = Window()->Previews();
    // All ten recipients are counted in the summary, but only the first six get a tile.
    ASSERT_EQ(tiles.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tiles.at(i)->MemoContents->toPlainText(), QStringLiteral("고객%1님 안녕하세요").arg(i));
        EXPECT_EQ(tiles.at(i)->LabelNumber->text(), QStringLiteral("받는 번호 : 010-1234-56%1").arg(i, 2, 10, QLatin1Char('0')));
        // The byte count treats each Korean character as two bytes: the two-character prefix (4),
        // the digit (1), the honorific (2), the space (1) and the five-character greeting (10)
        // make 18.
        EXPECT_EQ(tiles.at(i)->LabelByte->text(), QStringLiteral("18 Byte"));
    }
    // Two rows of three, 10 pixels apart.
    EXPECT_EQ(tiles.at(2)->pos(), QPoint(2 * (TFrameMessagePreview::kWidth + 10), 0));
    EXPECT_EQ(tiles.at(3)->pos(), QPoint(0, TFrameMessagePreview::kHeight + 10));
    // The preview sends nothing.
    EXPECT_TRUE(RequestsTo(QStringLiteral("sendmsg")).isEmpty());

    // The next preview replaces the tiles; a nameless recipient's token becomes empty.
    SetRecipients({QStringLiteral("=01011112222")});
    // The recipient's name is empty, so the name token is replaced with nothing and only the rest
    // of the text remains.
    Preview();
    EXPECT_EQ(TileTexts(), QStringList{QStringLiteral("님 안녕하세요")});

    // This button only hides the window, which later previews reuse.
    QTest::mouseClick(Window()->ImageNoSendMsg, Qt::LeftButton);
    EXPECT_FALSE(Window()->isVisible());
}

TEST_F(MessagePreviewTest, SmsTileIsHeldToNinetyBytesWithoutSplittingACharacter)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kSms);
    SetSender(QStringLiteral("0212345678"));
    const QString token = QStringLiteral("[이름]");
    // SMS tiles are cut at 90 bytes. Ten b's plus 80 a's fit exactly; twelve b's make 92 bytes, so
    // the last two a's drop and 90 remain; 89 b's plus a two-byte Korean character would be 91, so
    // that character drops whole.
    const struct
    {
        QString compose;
        QString name;
        QString tile;
        QString bytes;
    } cases[] = {
        {token + QString(80, u'a'), QString(10, u'b'), QString(10, u'b') + QString(80, u'a'), QStringLiteral("90 Byte")},
        {token + QString(80, u'a'), QString(12, u'b'), QString(12, u'b') + QString(78, u'a'), QStringLiteral("90 Byte")},
        // Bytes 90 and 91 would be the two halves of "가": the cut keeps 89.
        {token + QStringLiteral("가"), QString(89, u'b'), QString(89, u'b'), QStringLiteral("89 Byte")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile.toStdString());
        Compose(c.compose);
        SetRecipients({c.name + QStringLiteral("=01012345678")});
        Preview();
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(TileTexts(), QStringList{c.tile});
        ASSERT_EQ(Window()->Previews().size(), 1);
        EXPECT_EQ(Window()->Previews().first()->LabelByte->text(), c.bytes);
    }
}

TEST_F(MessagePreviewTest, EachCheckStopsThePreviewWithItsMessage)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    SetSender(QStringLiteral("0212345678"));

    // No recipient.
    Compose(QStringLiteral("내용"));
    Preview();
    EXPECT_EQ(ToastText(), SendFlowRules::NoRecipientText());
    // A refused preview either never creates the window or leaves an earlier one hidden.
    EXPECT_TRUE(!Window() || !Window()->isVisible());

    // Only the placeholder in the memo.
    SetRecipients({QStringLiteral("김=01012345678")});
    Control<QPlainTextEdit>("MemoContents")->clear();
    main->ShowMemoPlaceholder();
    // The toast is hidden before each click, so ToastText reflects only the message from this
    // preview.
    HideToast();
    Preview();
    EXPECT_EQ(ToastText(), SendFlowRules::EmptyMessageText());
    EXPECT_TRUE(!Window() || !Window()->isVisible());

    // The sender must have 8 to 11 characters here: 12 is refused, unlike the send.
    Compose(QStringLiteral("내용"));
    const QString senderText = QStringLiteral("보내는 사람 번호는 8자리 이상 11자리 이내로 입력 바랍니다.");
    // Seven characters is one too few, and twelve is one too many.
    for (const QString& sender : {QStringLiteral("1234567"), QStringLiteral("010123456789")}) {
        HideToast();
        SetSender(sender);
        Preview();
        EXPECT_EQ(ToastText(), senderText) << sender.toStdString();
        EXPECT_TRUE(!Window() || !Window()->isVisible());
    }
    HideToast();
    SetSender(QStringLiteral("01012345678"));
    Preview();
    EXPECT_TRUE(ToastText().isEmpty());
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
}

TEST_F(MessagePreviewTest, MergeTilesTakeTheValuesOfEachRecipientsOwnRow)
{
    FakeMergeFrame* merge = nullptr;
    // The factory is installed before the merge tab is selected, so the tab builds the fake and
    // the lambda captures it.
    main->m_frameDockManager.SetExcelSendModeFrameFactory([&merge](QWidget* owner) {
        merge = new FakeMergeFrame(owner);
        return merge;
    });
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    main->m_menuSelector.SelectSendTab(SendTab::ExcelMerge);
    ASSERT_NE(merge, nullptr);
    SetSender(QStringLiteral("0212345678"));
    // Row 2 holds no mobile number: the recipients are rows 1 and 3.
    merge->SetRows({{QStringLiteral("이름"), QStringLiteral("휴대폰"), QStringLiteral("금액")},
                    {QStringLiteral("김철수"), QStringLiteral("010-1234-5678"), QStringLiteral("5,000")},
                    {QStringLiteral("박민수"), QStringLiteral("없음"), QStringLiteral("9,999")},
                    {QStringLiteral("이영희"), QStringLiteral("01098765432"), QStringLiteral("7,000")}});
    *main->m_excelColumnList = QStringList{QStringLiteral("1=<이름>"), QStringLiteral("2=<금액>")};
    // The column list maps column 1 to the name token and column 2 to the amount token, which the
    // compose text uses.
    Compose(QStringLiteral("<이름>님 <금액>원"));

    // Without a receiver column the merge tab says so itself, once.
    Preview();
    // No receiver column is set yet, so the preview is refused with a single message from the
    // merge tab.
    EXPECT_EQ(ToastText(), SendFlowRules::NoReceiverColumnText());
    EXPECT_TRUE(!Window() || !Window()->isVisible());

    // Column 1 holds the mobile numbers; row 2's entry is not a number, so only rows 1 and 3
    // become recipients and the count is 2.
    merge->receiver = 1;
    HideToast();
    Preview();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(TileTexts(), (QStringList{QStringLiteral("김철수님 5,000원"), QStringLiteral("이영희님 7,000원")}));
    EXPECT_EQ(Window()->LabelInfoTwo->text(), QStringLiteral("[ 전체 발송 개수 : 2건 ] [ 보내는 사람 번호 : 0212345678 ]"));

    // Without merge columns every tile shows the compose text.
    main->m_excelColumnList->clear();
    // With the column list cleared, no substitution is made and both tiles keep the tokens as
    // typed.
    Preview();
    EXPECT_EQ(TileTexts(), (QStringList{QStringLiteral("<이름>님 <금액>원"), QStringLiteral("<이름>님 <금액>원")}));
}

} // namespace
