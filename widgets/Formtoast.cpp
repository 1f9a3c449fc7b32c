/*
 * A stay-on-top message box with word-wrapped plain text, an optional red notice, an optional
 * scrollable picture and one or two buttons. SetButtons and SetOkButton set up the button row and
 * return the box to text mode. SetNotice and SetMessage then each call FitToContents, which sizes
 * the window to its texts within the designed minimums and the screen height. ShowMessage shows
 * the box without blocking and centres it. Ask runs it modally through exec, which hands the box
 * to DialogSeam's handler when one is installed and logs the answer.
 */
#include "widgets/Formtoast.h"

#include "platform/CodeSite.h"
#include "service/Moduleselector.h"
#include "widgets/Dialogseam.h"

#include <QFrame>
#include <algorithm>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 477;
constexpr int kHeight = 283;
constexpr int kTextHeight = 165;
constexpr int kTextHeightWithPicture = 30;
constexpr QMargins kTextMargins(12, 20, 12, 8);
constexpr QMargins kTextMarginsWithPicture(12, 5, 12, 3);
constexpr int kMaxHeight = 600;
constexpr int kButtonRowHeight = 62;
constexpr int kCancelWidth = 180;
// The send confirmation with its notice was laid out at this height.
constexpr int kHeightWithNotice = 450;
const char* const kNoticeName = "Impotant";

// The height a word-wrapped label needs for its text at this width. QLabel's own answer is
// never below its fixed height, so it cannot tell when a shorter text needs less.
int NaturalHeight(const QLabel* label, int width)
{
    const QMargins margins = label->contentsMargins();
    // At least 1, so a very narrow label or wide margins still give a positive wrapping width.
    const int textWidth = std::max(1, width - margins.left() - margins.right());
    // The huge height is only a limit tall enough that wrapping alone decides the height.
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, textWidth, 1 << 20),
                                                           Qt::TextWordWrap | label->alignment(), label->text());
    return needed.height() + margins.top() + margins.bottom();
}
} // namespace

TFrmToast::TFrmToast(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    CodeSiteMethod method("TFrmToast::TFrmToast");
    setObjectName(QStringLiteral("FrmToast"));
    setFont(QFont(QStringLiteral("나눔바른고딕")));
    BuildControls();
    setWindowTitle(ModuleSelector().GetAppName() + QStringLiteral(" 알림"));
    resize(kWidth, kHeight);
    m_toastMsg->setFixedHeight(kTextHeight);
    // Until a button or a close sets another answer, result() reads as cancel.
    setResult(kResultCancel);
}

void TFrmToast::BuildControls()
{
    m_panelMain = new QFrame(this);
    m_panelMain->setObjectName(QStringLiteral("PanelMain"));
    m_panelMain->setStyleSheet(
        QStringLiteral("QFrame#PanelMain { background: white; border: 1px solid #c8c8c8; border-radius: 8px; }"));

    m_toastMsg = new QLabel(m_panelMain);
    m_toastMsg->setObjectName(QStringLiteral("ToastMsg"));
    m_toastMsg->setTextFormat(Qt::PlainText);
    m_toastMsg->setWordWrap(true);
    m_toastMsg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_toastMsg->setContentsMargins(kTextMargins);
    QFont msgFont = m_toastMsg->font();
    msgFont.setPixelSize(15);
    m_toastMsg->setFont(msgFont);

    m_notice = new QLabel(m_panelMain);
    m_notice->setObjectName(QLatin1String(kNoticeName));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 0, 12, 8);
    QPalette noticePalette = m_notice->palette();
    noticePalette.setColor(QPalette::WindowText, Qt::red);
    m_notice->setPalette(noticePalette);
    m_notice->hide();

    m_scrollBox = new QScrollArea(m_panelMain);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    // Created without a parent because setWidget reparents it into the scroll area, which then
    // owns it.
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("Image"));
    m_scrollBox->setWidget(m_image);
    m_scrollBox->hide();

    auto* panelLayout = new QVBoxLayout(m_panelMain);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_toastMsg);
    panelLayout->addWidget(m_notice);
    panelLayout->addWidget(m_scrollBox, 1);
    // The trailing stretch keeps the texts at the top while the picture area is hidden. When the
    // picture is shown, its stretch factor of 1 gives it the spare room.
    panelLayout->addStretch();

    m_buttonRow = new QFrame(this);
    m_buttonRow->setObjectName(QStringLiteral("RzPanel1"));
    m_buttonRow->setFixedHeight(kButtonRowHeight);
    m_buttonOk = new QPushButton(QStringLiteral("확인"), m_buttonRow);
    m_buttonOk->setObjectName(QStringLiteral("ButtonOk"));
    m_buttonOk->setDefault(true);
    m_buttonCancel = new QPushButton(QStringLiteral("취소"), m_buttonRow);
    m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    m_buttonCancel->setFixedWidth(kCancelWidth);
    auto* rowLayout = new QHBoxLayout(m_buttonRow);
    rowLayout->addWidget(m_buttonOk, 1);
    rowLayout->addWidget(m_buttonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panelMain, 1);
    layout->addWidget(m_buttonRow);

    // done ends the modal loop with that button's result and hides the box.
    connect(m_buttonOk, &QPushButton::clicked, this, [this] { done(kResultOk); });
    connect(m_buttonCancel, &QPushButton::clicked, this, [this] { done(kResultCancel); });
}

void TFrmToast::SetTextMode()
{
    m_scrollBox->hide();
    m_image->hide();
    // A picture height of zero is what FitToContents reads as text mode.
    m_pictureHeight = 0;
    m_toastMsg->setContentsMargins(kTextMargins);
    resize(kWidth, kHeight);
    // Resetting to the designed height first makes FitToContents start from the short-text layout.
    m_toastMsg->setFixedHeight(kTextHeight);
    FitToContents();
}

QRect TFrmToast::ScreenArea() const
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TFrmToast::FitToContents()
{
    // The designed heights hold short texts; a longer text (a confirmation with reservation
    // and split, a report of many lines) grows the box instead of being cut off.
    const int labelWidth = width();
    // In text mode, a text needing 80 pixels gives max(165, 80) = 165. With a chrome of 283 − 165
    // = 118, wanted becomes 283.
    const int textHeight = std::max(m_pictureHeight > 0 ? kTextHeightWithPicture : kTextHeight,
                                    NaturalHeight(m_toastMsg, labelWidth));
    const int noticeHeight = m_notice->isVisibleTo(this) ? NaturalHeight(m_notice, labelWidth) : 0;
    const int chrome = kHeight - kTextHeight;
    int wanted = chrome + textHeight + noticeHeight;
    // With a 200-pixel picture and no notice, wanted becomes max(118 + 30, min(283 + 200, 600)) =
    // 483.
    if (m_pictureHeight > 0)
        wanted = std::max(wanted, std::min(kHeight + m_pictureHeight, kMaxHeight));
    else if (noticeHeight > 0)
        wanted = std::max(wanted, kHeightWithNotice);
    else
        wanted = std::max(wanted, kHeight);
    const QRect area = ScreenArea();
    // The frame's title bar stands above the client area.
    const int frame = frameGeometry().height() - geometry().height();
    // The whole box, title bar included, must fit in the screen's available height.
    wanted = std::min(wanted, area.height() - frame);
    // When the screen limit cut wanted, the message gets only the height that remains, so the
    // button row stays visible.
    m_toastMsg->setFixedHeight(std::min(textHeight, wanted - chrome - noticeHeight));
    // The layout's minimum still holds the earlier text's height until it is worked out again:
    // without this a box could grow but never shrink back.
    layout()->activate();
    if (wanted == height())
        return;
    // The centre is taken before the resize so that a growing box keeps its old centre.
    const QPoint centre = frameGeometry().center();
    resize(width(), wanted);
    if (!isVisible())
        return;
    // A box that grows stays centred where it stood, and inside the screen. The window is
    // placed by its frame, title bar included.
    QRect placed = frameGeometry();
    placed.moveCenter(centre);
    // The inner max keeps clamp's bounds in order when the box is taller than the area; its top
    // then rests at area.top(). For an area from 0 to 1039 and a 500-pixel frame, the top is held
    // between 0 and 540.
    placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height())));
    move(placed.topLeft());
}

void TFrmToast::SetButtons(const QString& okCaption, const QString& cancelCaption)
{
    CodeSiteMethod method("TFrmToast::SetButtons");
    // A box reused after an earlier answer starts from cancel again.
    setResult(kResultCancel);
    // The (&A) suffix gives the button an Alt+A mnemonic. OkCaption returns the text with the
    // suffix included.
    m_buttonOk->setText(okCaption + QStringLiteral("(&A)"));
    m_buttonOk->show();
    m_buttonCancel->setText(cancelCaption + QStringLiteral("(&C)"));
    m_buttonCancel->show();
    SetTextMode();
}

void TFrmToast::SetOkButton(const QString& okCaption)
{
    CodeSiteMethod method("TFrmToast::SetOkButton");
    m_buttonOk->setText(okCaption + QStringLiteral("(&A)"));
    m_buttonOk->show();
    m_buttonCancel->hide();
    SetTextMode();
}

void TFrmToast::SetMessage(const QString& text)
{
    m_toastMsg->setText(text);
    FitToContents();
}

QString TFrmToast::Message() const
{
    return m_toastMsg->text();
}

void TFrmToast::SetNotice(const QString& text)
{
    m_notice->setText(text);
    // An empty text hides the notice, so it counts neither in FitToContents nor in Notice().
    m_notice->setVisible(!text.isEmpty());
    FitToContents();
}

QString TFrmToast::Notice() const
{
    // isVisibleTo(this) answers the same way before the box itself is shown, whereas isVisible()
    // would not.
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

QString TFrmToast::OkCaption() const { return m_buttonOk->text(); }

QString TFrmToast::CancelCaption() const { return m_buttonCancel->isVisibleTo(this) ? m_buttonCancel->text() : QString(); }

bool TFrmToast::ShowImage(const QString& path, int top)
{
    CodeSiteMethod method("TFrmToast::ShowImage");
    QPixmap picture;
    if (!picture.load(path)) {
        CodeSite::SendWarning(QStringLiteral("TFrmToast::ShowImage: not a readable picture"));
        return false;
    }
    m_image->setPixmap(picture);
    m_image->adjustSize();
    m_scrollBox->show();
    m_image->show();
    // A non-zero picture height puts FitToContents in picture mode until the next SetButtons or
    // SetOkButton call.
    m_pictureHeight = picture.height();
    // The short text line above a picture keeps a line's room inside its margins.
    m_toastMsg->setContentsMargins(kTextMarginsWithPicture);
    m_toastMsg->setFixedHeight(kTextHeightWithPicture);
    // Only the vertical position comes from top; the box keeps its x.
    move(x(), top);
    // ShowImage sizes the box itself rather than calling FitToContents. A 283-pixel box with a
    // 200-pixel picture becomes 483; a picture over 600 pixels caps the box at 600 and the scroll
    // area takes the rest.
    if (picture.height() <= kMaxHeight)
        resize(width(), height() + picture.height());
    else
        resize(width(), kMaxHeight);
    return true;
}

void TFrmToast::ShowMessage(const QString& text)
{
    CodeSiteMethod method("TFrmToast::ShowMessage");
    // Clears any notice left by an earlier Ask and returns the box to text mode before the text is
    // fitted.
    SetNotice(QString());
    SetOkButton(QStringLiteral("확인"));
    m_image->clear();
    SetMessage(text);
    show();
    // Centred after show(), when the frame and title bar have their real size.
    CenterOnScreen();
}

int TFrmToast::Ask(const QString& text, const QString& okCaption, const QString& cancelCaption,
                   const QString& notice)
{
    CodeSiteMethod method("TFrmToast::Ask");
    SetButtons(okCaption, cancelCaption);
    SetNotice(notice);
    SetMessage(text);
    const int answer = exec();
    // The notice applies only to this question, so the next box starts without it.
    if (!notice.isEmpty())
        SetNotice(QString());
    return answer;
}

int TFrmToast::exec()
{
    CodeSiteMethod method("TFrmToast::exec");
    // A box still shown without blocking by ShowMessage is hidden first, so the modal run starts
    // from a hidden window.
    if (isVisible())
        hide();
    const int answer = DialogSeam::HasHandler() ? DialogSeam::Answer(*this) : QDialog::exec();
    CodeSite::Send(QStringLiteral("TFrmToast result"), answer);
    return answer;
}

void TFrmToast::reject()
{
    done(kResultClosed);
}

void TFrmToast::CenterOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The box's outer size, title bar included, as the window is placed by its frame.
    const QRect area = screen->geometry();
    const QSize box = frameGeometry().size();
    // A 1920×1080 screen at (0,0) and a 479×315 frame give a position of (721, 383) by integer
    // division.
    move(area.x() + area.width() / 2 - box.width() / 2, area.y() + area.height() / 2 - box.height() / 2);
}
