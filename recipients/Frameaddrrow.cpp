/*
 * Runs a small frameless modal dialog for typing one contact, a name and a phone, which is added
 * to the grid of the frame set in m_addressFrame. An event filter on the two line edits routes
 * Enter and Esc to the key handlers, and a user-driven focus loss on the phone to EditPhoneExit.
 * Phone text is filtered as it changes and checked with MainWindowAccess::IsMobileNumber before
 * anything is added. An invalid phone is cleared and focus is returned to it on the next
 * event-loop turn.
 */
#include "recipients/Frameaddrrow.h"
#include "platform/Texttrim.h"

#include "platform/CodeSite.h"
#include "recipients/Addressgridmodel.h"
#include "recipients/Frameaddressmanage.h"
#include "service/Jsonfields.h"
#include "widgets/Controlmaker.h"
#include "widgets/Dragmover.h"
#include "widgets/Mainwindowaccess.h"
#include "widgets/Picturebutton.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <exception>

namespace {

using ControlMaker::MakeLabel;
using ControlMaker::MakeEdit;

const QString kPhoneMissing = QStringLiteral("전화번호를 입력해주세요.(필수)");
const QString kShortBalance = QStringLiteral("잔액이 부족합니다.");

// Leaving the box by the user's own move, not because another window (a warning box, the
// message box) came up or this one closed.
bool IsUserFocusMove(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

} // namespace

// The dialog has a fixed 422×89 size, the same as PanelMain's geometry, so the panel fills it
// exactly.
TFrameAddrRow::TFrameAddrRow(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrameAddrRow"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(422, 89);
    QFont font(QStringLiteral("나눔바른고딕"));
    font.setPixelSize(12);
    setFont(font);
    BuildControls();
    FormCreate();
}

void TFrameAddrRow::BuildControls()
{
    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setGeometry(0, 0, 422, 89);
    PanelMain->setFrameShape(QFrame::StyledPanel);
    PanelMain->setAutoFillBackground(true);
    QPalette palette = PanelMain->palette();
    palette.setColor(QPalette::Window, Qt::white);
    PanelMain->setPalette(palette);
    DragMover::Install(PanelMain);

    Label1 = MakeLabel(PanelMain, "Label1", QStringLiteral("연락처 추가 입력"), QRect(12, 8, 200, 18));
    Label2 = MakeLabel(PanelMain, "Label2", QStringLiteral("이름: "), QRect(12, 40, 36, 22));
    EditName = MakeEdit(PanelMain, "EditName", QStringLiteral("이름 입력"), QRect(48, 40, 100, 24));
    Label3 = MakeLabel(PanelMain, "Label3", QStringLiteral("번호: "), QRect(158, 40, 36, 22));
    EditPhone = MakeEdit(PanelMain, "EditPhone", QStringLiteral("전화번호 입력(필수)"), QRect(194, 40, 120, 24));
    ImageAddAddress = new PictureButton(PanelMain);
    ImageAddAddress->setObjectName(QStringLiteral("ImageAddAddress"));
    ImageAddAddress->setToolTip(QStringLiteral("연락처를 추가합니다."));
    ImageAddAddress->setGeometry(322, 34, 90, 36);
    ImageExit = new PictureButton(PanelMain);
    ImageExit->setObjectName(QStringLiteral("ImageExit"));
    ImageExit->setToolTip(QStringLiteral("창닫기"));
    ImageExit->setGeometry(392, 4, 24, 24); // the whole close picture

    connect(EditPhone, &QLineEdit::textChanged, this, &TFrameAddrRow::EditPhoneChange);
    connect(ImageAddAddress, &PictureButton::clicked, this, &TFrameAddrRow::ImageAddAddressClick);
    connect(ImageExit, &PictureButton::clicked, this, &TFrameAddrRow::ImageExitClick);
    EditPhone->installEventFilter(this);
    EditName->installEventFilter(this);
}

// A throw from either picture is only logged, and the buttons are left without their images.
void TFrameAddrRow::FormCreate()
{
    CodeSiteMethod method("TFrameAddrRow::FormCreate");
    try {
        ImageAddAddress->SetPictureBase(QStringLiteral("BTN_ADD_INPUT"));
        ImageExit->SetPictureBase(QStringLiteral("BTN_CLOSE"));
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("TFrameAddrRow::FormCreate"), e);
    }
}

// Only digits and "-" can stand in the box: anything else is taken back at once, wherever
// it was typed or pasted.
void TFrameAddrRow::EditPhoneChange()
{
    const QString text = EditPhone->text();
    const QString kept = FilterPhoneTyping(text);
    if (kept == text)
        return;
    // The cursor is moved to the end, since setText would otherwise leave it at a position the
    // removed characters may have shifted.
    EditPhone->setText(kept);
    EditPhone->setCursorPosition(static_cast<int>(kept.size()));
}

// An empty phone lets the focus go. A valid number refreshes the balance, and any other text is
// cleared and the focus is taken back.
void TFrameAddrRow::EditPhoneExit()
{
    const QString phone = EditPhone->text();
    if (phone.isEmpty())
        return;
    if (MainWindowAccess::IsMobileNumber(phone))
        MainWindowAccess::Get().RefreshBalance(true);
    else
        RefocusEmptyPhone();
}

void TFrameAddrRow::RefocusEmptyPhone()
{
    EditPhone->clear();
    // The focus is moving away right now; it is taken back once that move is done.
    QTimer::singleShot(0, EditPhone, [edit = EditPhone] { edit->setFocus(); });
}

// Only Enter and Esc reach this handler through the event filter. Enter adds the contact when the
// phone is a mobile number, and otherwise clears the box and refocuses it.
void TFrameAddrRow::EditPhoneKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        reject();
        return;
    }
    if (MainWindowAccess::IsMobileNumber(EditPhone->text()))
        ImageAddAddressClick();
    else
        RefocusEmptyPhone();
}

void TFrameAddrRow::EditNameKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        reject();
}

void TFrameAddrRow::ImageAddAddressClick()
{
    CodeSiteMethod method("TFrameAddrRow::ImageAddAddressClick");
    const QString phone = EditPhone->text();
    // An empty phone gets its own message, while text that is not a mobile number returns with no
    // message at all.
    if (phone.isEmpty()) {
        MainWindowAccess::Get().ShowToast(kPhoneMissing);
        return;
    }
    if (!MainWindowAccess::IsMobileNumber(phone))
        return;
    if (m_addressFrame) {
        // At the limit, the toast is the only visible effect, because AddAddress with force false
        // then adds nothing.
        if (m_addressFrame->GetAddressCount() >= MainWindowAccess::Get().SendableLimit())
            MainWindowAccess::Get().ShowToast(kShortBalance);
        // Dashes are dropped from the stored phone, so "010-1234-5678" is stored as "01012345678"
        // with the typed source.
        m_addressFrame->AddAddress(TrimBlanks(EditName->text()),
                                   TrimBlanks(phone).remove(QLatin1Char('-')), AddressGridModel::kTyped,
                                   false);
    }
    MainWindowAccess::Get().RefreshBalance(false);
    // The dialog closes as accepted even when the limit kept the contact out.
    accept();
}

void TFrameAddrRow::ImageExitClick()
{
    reject();
}

// Handled keys return true, so the line edit and the dialog's own Enter/Esc handling never see
// them. Focus-outs are only observed and always passed on.
bool TFrameAddrRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == EditPhone && (enter || key == Qt::Key_Escape)) {
            EditPhoneKeyDown(key);
            return true;
        }
        if (watched == EditName && key == Qt::Key_Escape) {
            EditNameKeyDown(key);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == EditPhone) {
        if (IsUserFocusMove(static_cast<QFocusEvent*>(event)->reason()))
            EditPhoneExit();
    }
    return QDialog::eventFilter(watched, event);
}
