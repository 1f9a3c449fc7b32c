#include "tests/common/GuiTestBase.h"

#include "app/Quilpostmain.h"
#include "app/Sendflow.h"
#include "app/Specialcharselect.h"
#include "recipients/Frameaddressmanage.h"
#include "recipients/Frameaddrrow.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "tests/common/EventWait.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"
#include "widgets/Progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

QRect AvailableArea(const QWidget* widget)
{
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

// WCAG contrast ratio of two colours.
double Contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of a window's area that stand out from a colour (3:1 or more).
int PixelsStandingOut(const QImage& shot, const QRect& area, QColor background)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += Contrast(shot.pixelColor(x, y), background) >= 3.0;
    return count;
}

// The logged-in main window of the demo account, on a desktop-sized screen.
class Looks : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(StartLoggedIn(QuietDemo()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main, kEventWaitMs));
    }

    // The message box shows all of its text: each label holds its wrapped text in full, lies
    // inside the box, and the box lies on the screen.
    static void ExpectWhole(const TFrmToast& toast, const std::string& label)
    {
        for (const char* name : {"ToastMsg", "Impotant"}) {
            const auto* text = toast.findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(text, nullptr) << name;
            if (!text->isVisible())
                continue;
            EXPECT_LE(text->heightForWidth(text->width()), text->height()) << label << ": " << name << " is cut off";
            const QRect inBox(text->mapTo(&toast, QPoint(0, 0)), text->size());
            EXPECT_TRUE(toast.rect().contains(inBox)) << label << ": " << name << " runs out of the box";
        }
        EXPECT_TRUE(AvailableArea(&toast).contains(toast.frameGeometry())) << label << ": the box leaves the screen";
    }
};

// This program runs on a desktop-sized offscreen screen (QT_QPA_PLATFORM with the
// configfile desktop-screen.json, as ctest starts it), larger than the main window.
TEST_F(Looks, TheMainWindowOpensInTheMiddleOfTheScreen)
{
    const QRect area = AvailableArea(main);
    ASSERT_GT(area.width(), main->width()) << "run on the desktop-sized screen";
    ASSERT_GT(area.height(), main->height()) << "run on the desktop-sized screen";
    EXPECT_LE(std::abs(main->frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(main->frameGeometry().center().y() - area.center().y()), 1);
}

// The confirmation of a reserved, split send is the longest question the program asks: it
// ends with the question itself, which must be on screen.
TEST_F(Looks, TheSendConfirmationShowsItsQuestionWhole)
{
    main->m_menuSelector.SelectSendType(MainMenuSelector::kLms);
    main->ClearMemoPlaceholder();
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("장문 내용"));
    AddressFrame()->AddAddress(QStringLiteral("홍길동"), QStringLiteral("01011112222"), QStringLiteral("직접입력"), true);
    main->RefreshBalance(false);
    Control<QCheckBox>("CheckBoxReserved")->setChecked(true);
    Control<QDateEdit>("DateTimePicker")->setDate(QDate::currentDate().addDays(1));
    Control<QComboBox>("ComboBoxHour")->setCurrentIndex(13);
    Control<QCheckBox>("CheckBoxSplit")->setChecked(true);

    bool asked = false;
    onQuestion = [&](TFrmToast& toast) {
        asked = true;
        toast.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&toast, kEventWaitMs));
        EXPECT_TRUE(toast.Message().contains(QStringLiteral("예약발송 설정")));
        EXPECT_TRUE(toast.Message().contains(QStringLiteral("분할발송 설정")));
        EXPECT_TRUE(toast.Message().endsWith(QStringLiteral("위 내용으로 메시지를 발송하시겠습니까?")));
        EXPECT_EQ(toast.Notice(), SendFlowRules::ImportantText());
        ExpectWhole(toast, "confirmation");
        toast.hide();
        return TFrmToast::kResultCancel;
    };
    QTest::mouseClick(Control<PictureButton>("btnSendMsg"), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(Service().sendJobs().isEmpty());
}

TEST_F(Looks, ALongMessageIsShownWholeInTheMiddleOfTheScreen)
{
    QStringList lines;
    for (int i = 1; i <= 14; ++i)
        lines << QStringLiteral("%1번째 줄의 안내 문구입니다.").arg(i);
    main->ShowToast(lines.join(u'\n'));
    TFrmToast& toast = *main->m_toast;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toast, kEventWaitMs));
    ExpectWhole(toast, "message");
    const QRect screen = toast.screen()->geometry();
    EXPECT_LE(std::abs(toast.frameGeometry().center().y() - screen.center().y()), 1);

    // A second, short message on the box still open shrinks it and keeps it in the middle.
    main->ShowToast(QStringLiteral("짧은 안내"));
    ExpectWhole(toast, "short message");
    EXPECT_LT(toast.height(), 400);
    EXPECT_LE(std::abs(toast.frameGeometry().center().y() - screen.center().y()), 1);
}

// The close buttons of the picker and of the hand-entry window stand on white panels: the
// button's pixels must stand out from the panel beside it.
TEST_F(Looks, CloseButtonsStandOutOnTheirWhitePanels)
{
    struct Seen
    {
        QString window;
        int standingOut = -1;
        bool whitePanel = false;
    };
    QList<Seen> seen;
    const auto look = [&](QDialog& dialog, QWidget& button, const QString& window) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
        const QImage shot = dialog.grab().toImage();
        const QRect area(button.mapTo(&dialog, QPoint(0, 0)), button.size());
        const QColor panel = shot.pixelColor(area.left() - 6, area.center().y());
        seen.append({window, PixelsStandingOut(shot, area, panel), panel == QColor(Qt::white)});
    };

    onDialog = [&](QDialog& dialog) {
        auto* picker = qobject_cast<TfrmSpecialCharSelcte*>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        auto* exit = picker->findChild<QLabel*>(QStringLiteral("ImageExit"));
        EXPECT_FALSE(exit->pixmap().isNull()) << "the close picture is missing";
        look(dialog, *exit, QStringLiteral("picker"));
        return int(QDialog::Rejected);
    };
    main->btnSelectSpecialCharClick();

    onDialog = [&](QDialog& dialog) {
        auto* entry = qobject_cast<TFrameAddrRow*>(&dialog);
        if (!entry)
            return int(QDialog::Rejected);
        look(dialog, *entry->ImageExit, QStringLiteral("hand entry"));
        return int(QDialog::Rejected);
    };
    AddressFrame()->ImageAddAddressClick();
    onDialog = nullptr;

    ASSERT_EQ(seen.size(), 2);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.whitePanel) << s.window.toStdString();
        // A cross of 24 pixels has well over 30 of them.
        EXPECT_GE(s.standingOut, 30) << s.window.toStdString();
    }
}

// While a request or a send waits, the overlay darkens the main window; the window itself
// goes on painting beneath it.
TEST_F(Looks, TheMainWindowShowsThroughTheBusyOverlay)
{
    const QImage before = main->grab().toImage();
    main->m_frameDockManager.ShowProgress(main);
    TFrmProgress* overlay = main->m_frameDockManager.Progress();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->isVisible());
    const QImage after = main->grab().toImage();
    const int alpha = overlay->Alpha();

    // Points on the menu, the compose column, the recipient list and the bottom bar, away from
    // the overlay's text and animation.
    const QPoint points[] = {{200, 20}, {100, 60}, {40, 300}, {700, 300}, {500, 745}, {880, 600}};
    for (const QPoint& at : points) {
        const QColor was = before.pixelColor(at);
        const QColor is = after.pixelColor(at);
        const auto dimmed = [alpha](int channel) { return channel * (255 - alpha) / 255; };
        EXPECT_NEAR(is.red(), dimmed(was.red()), 3) << at.x() << "," << at.y();
        EXPECT_NEAR(is.green(), dimmed(was.green()), 3) << at.x() << "," << at.y();
        EXPECT_NEAR(is.blue(), dimmed(was.blue()), 3) << at.x() << "," << at.y();
    }
    main->m_frameDockManager.HideProgress();
    EXPECT_EQ(main->grab().toImage().pixelColor(points[0]), before.pixelColor(points[0]));
}

} // namespace
