/*
 * Implements a notice dialog: a message in a white panel, an optional picture in a scroll area
 * beneath it, and a row holding an OK button and an optional Cancel button. ShowMessage shows it
 * modeless with OK only, centred on the screen. Ask sets both captions and runs it modally,
 * returning kResultOk, kResultCancel, or kResultClosed for Escape and the close box. SetButtons
 * and SetOkButton each return the layout to text mode, so a picture shown earlier is hidden again
 * and the size is reset.
 */
#include "Formtoast.h"

#include "CodeSite.h"
#include "Moduleselector.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Window and text sizes in pixels; the text area is 165 high on its own and 30 high when a picture
// takes the space below it.
constexpr int kWidth = 477;
constexpr int kHeight = 283;
constexpr int kTextHeight = 165;
constexpr int kTextHeightWithPicture = 30;
constexpr int kMaxHeight = 600;
constexpr int kButtonRowHeight = 62;
constexpr int kCancelWidth = 180;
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
    // Until a button is pressed, the result reads as Cancel.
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
    m_toastMsg->setContentsMargins(12, 20, 12, 8);
    QFont msgFont = m_toastMsg->font();
    msgFont.setPixelSize(15);
    m_toastMsg->setFont(msgFont);

    m_scrollBox = new QScrollArea(m_panelMain);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    // The picture label has no parent here; setWidget gives the scroll area ownership of it.
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("Image"));
    m_scrollBox->setWidget(m_image);
    m_scrollBox->hide();

    auto* panelLayout = new QVBoxLayout(m_panelMain);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_toastMsg);
    panelLayout->addWidget(m_scrollBox, 1);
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

    // OK and Cancel end the dialog with their codes, which exec returns.
    connect(m_buttonOk, &QPushButton::clicked, this, [this] { done(kResultOk); });
    connect(m_buttonCancel, &QPushButton::clicked, this, [this] { done(kResultCancel); });
}

void TFrmToast::SetTextMode()
{
    // Restores the text-only layout: hides the picture and returns the window and the text area to
    // their fixed sizes.
    m_scrollBox->hide();
    m_image->hide();
    resize(kWidth, kHeight);
    m_toastMsg->setFixedHeight(kTextHeight);
}

void TFrmToast::SetButtons(const QString& okCaption, const QString& cancelCaption)
{
    CodeSiteMethod method("TFrmToast::SetButtons");
    setResult(kResultCancel);
    // (&A) makes Alt+A the button's shortcut, as (&C) does Alt+C for Cancel.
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
    // Only OK stays visible; as the default button it still answers Enter.
    m_buttonCancel->hide();
    SetTextMode();
}

void TFrmToast::SetMessage(const QString& text)
{
    m_toastMsg->setText(text);
}

QString TFrmToast::Message() const
{
    return m_toastMsg->text();
}

bool TFrmToast::ShowImage(const QString& path, int top)
{
    CodeSiteMethod method("TFrmToast::ShowImage");
    QPixmap picture;
    // When the file does not load, the layout is left unchanged.
    if (!picture.load(path)) {
        CodeSite::SendWarning(QStringLiteral("TFrmToast::ShowImage: not a readable picture"));
        return false;
    }
    m_image->setPixmap(picture);
    m_image->adjustSize();
    m_scrollBox->show();
    m_image->show();
    m_toastMsg->setFixedHeight(kTextHeightWithPicture);
    // The window keeps its x and moves to the caller's top.
    move(x(), top);
    // The window grows by the picture's height, or is set to 600 for a taller picture. Example:
    // from 283, a 200-pixel picture gives 483, and a 700-pixel one gives 600 with the picture
    // scrolled in the box.
    if (picture.height() <= kMaxHeight)
        resize(width(), height() + picture.height());
    else
        resize(width(), kMaxHeight);
    return true;
}

void TFrmToast::ShowMessage(const QString& text)
{
    CodeSiteMethod method("TFrmToast::ShowMessage");
    SetMessage(text);
    SetOkButton(QStringLiteral("확인"));
    // Clears any picture from an earlier use; show returns at once, and centring after show uses
    // the shown size.
    m_image->clear();
    show();
    CenterOnScreen();
}

int TFrmToast::Ask(const QString& text, const QString& okCaption, const QString& cancelCaption)
{
    CodeSiteMethod method("TFrmToast::Ask");
    SetButtons(okCaption, cancelCaption);
    SetMessage(text);
    return exec();
}

int TFrmToast::exec()
{
    CodeSiteMethod method("TFrmToast::exec");
    // A toast left visible by ShowMessage is hidden first, so exec opens it afresh as a modal
    // dialog.
    if (isVisible())
        hide();
    const int answer = QDialog::exec();
    CodeSite::Send(QStringLiteral("TFrmToast result"), answer);
    return answer;
}

void TFrmToast::reject()
{
    // Escape and the close box report kResultClosed, distinct from the Cancel button's code.
    done(kResultClosed);
}

void TFrmToast::CenterOnScreen()
{
    // Falls back to the primary screen; with no screen, the window stays where it is.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Example: a 1920 x 1080 screen at 0,0 and a 477 x 283 window give the position 722, 399.
    move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
}
