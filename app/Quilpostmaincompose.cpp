// The main window's compose area: the message memo with its byte counter and placeholder,
// the title box, and the buttons that edit the text. The text rules live in ComposeRules;
// this file only wires the controls to them.
#include "app/Quilpostmain.h"

#include "app/Composerules.h"
#include "app/Mainwindowdoor.h"
#include "app/Programstart.h"
#include "app/Sendflow.h"
#include "app/Specialcharselect.h"
#include "app/compose/Formmsgpreview.h"
#include "app/compose/Frmmymsg.h"
#include "app/compose/Pictureattachment.h"
#include "platform/CodeSite.h"
#include "service/Moduleselector.h"
#include "service/Utilmodule.h"
#include "widgets/Dialogseam.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

namespace {

// Connects the compose controls to ComposeRules: one event filter routes the memo's, title's, size
// toggle's and attach button's events to the main window's handlers. Each handler reads the
// controls, asks ComposeRules for the result and writes that result back. The memo's Tag property
// carries its byte count, or PlaceholderTag while the grey placeholder text is shown. The
// placeholder appears on focus out when the rules allow it, and it is cleared on focus in and
// before the program edits the text. Texts the program sets go through SetMemoText so that
// MemoContentsChange takes the caret as 0, and the handler's own rewrites are flagged so they do
// not loop.
const QColor kSilver(192, 192, 192);

// Replaces only the text colour in the memo's palette. It serves both for the placeholder's grey
// and for the return to the application's text colour.
void SetTextColour(QPlainTextEdit* memo, const QColor& colour)
{
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Text, colour);
    memo->setPalette(palette);
}

// The character a key press types, as the memo's key filter sees it: 8 for backspace, 13
// for Enter, else the typed code unit; 0 for keys that type nothing (arrows, shortcuts).
int TypedKey(const QKeyEvent* event)
{
    // Backspace and Enter are checked before the modifiers, so Ctrl+Backspace still reaches the
    // filter as 8.
    if (event->key() == Qt::Key_Backspace)
        return ComposeRules::KeyBackspace;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return ComposeRules::KeyEnter;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return 0;
    const QString text = event->text();
    // Control characters such as Tab (9) or Escape (27) type nothing here. For a character outside
    // the Basic Multilingual Plane, only its first code unit is passed on.
    if (text.isEmpty() || text.at(0).unicode() < 0x20)
        return 0;
    return text.at(0).unicode();
}

// Routes the compose controls' focus, key and mouse events to the main window's handlers.
class ComposeEvents : public QObject
{
public:
    // The controls whose events it routes: the memo, the title box, the size toggle and the
    // attach button.
    struct Controls
    {
        QObject* memo;
        QObject* title;
        QObject* toggle;
        QObject* attach;
    };

    ComposeEvents(TFrm_Main* main, const Controls& controls) : QObject(main), m_main(main), m_controls(controls) {}

    // The memo and title handlers decide whether the event is eaten (true). The toggle and attach
    // handlers only observe, and their events go on to the control.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_controls.memo)
            return MemoEvent(event);
        if (watched == m_controls.title)
            return TitleEvent(event);
        if (watched == m_controls.toggle)
            ToggleEvent(event);
        if (watched == m_controls.attach)
            AttachButtonEvent(event);
        return false;
    }

private:
    bool MemoEvent(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_main->MemoContentsEnter();
            break;
        case QEvent::FocusOut:
            m_main->MemoContentsExit();
            break;
        case QEvent::KeyPress: {
            const int key = TypedKey(static_cast<QKeyEvent*>(event));
            // Keys the rules refuse are swallowed before the memo sees them. Keys that type
            // nothing (0) are never checked.
            if (key != 0 && !m_main->MemoContentsKeyPress(key))
                return true;
            break;
        }
        default:
            break;
        }
        return false;
    }

    bool TitleEvent(QEvent* event)
    {
        if (event->type() == QEvent::FocusIn) {
            m_main->EditTitleEnter();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Escape and Enter are eaten when the rules give them an action; every other key
            // reaches the title box unchanged.
            if (key == Qt::Key_Escape)
                return m_main->EditTitleKeyDown(ComposeRules::KeyEscape);
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return m_main->EditTitleKeyDown(ComposeRules::KeyEnter);
        }
        return false;
    }

    void ToggleEvent(QEvent* event)
    {
        // A mouse move also counts as entering, and that needs the mouse tracking that WireCompose
        // turns on.
        if (event->type() == QEvent::MouseButtonRelease)
            m_main->lblInputToggleClick();
        else if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
            m_main->lblInputToggleMouseEnter();
        else if (event->type() == QEvent::Leave)
            m_main->lblInputToggleMouseLeave();
    }

    void AttachButtonEvent(QEvent* event)
    {
        // Leaving is reported to the picture attachment itself, not to a main window handler.
        if (event->type() == QEvent::Enter)
            m_main->btnAttachImageMouseEnter();
        else if (event->type() == QEvent::Leave)
            m_main->Attachment().PointerLeft();
    }

    TFrm_Main* m_main;
    const Controls m_controls;
};

// A window program start makes; a test of the main window alone gets it made on first use,
// owned by the main window. The global forgets it when it goes.
template <class Window>
Window* LaterWindow(Window*& global, TFrm_Main* owner)
{
    // A window is created only when none exists. It is parented to the main window, so it is
    // deleted along with it.
    if (!global) {
        global = new Window(owner);
        // When the window is destroyed the global pointer goes back to null, so a later call makes
        // a new window instead of using a dangling pointer.
        QObject::connect(global, &QObject::destroyed, [&global] { global = nullptr; });
    }
    return global;
}

} // namespace

void TFrm_Main::WireCompose()
{
    CodeSiteMethod method("TFrm_Main::WireCompose");
    // The title box itself enforces the rules' length limit.
    EditTitle->setMaxLength(ComposeRules::TitleMaxLength);
    lblInputToggle->setCursor(Qt::PointingHandCursor);
    lblInputToggle->setMouseTracking(true);
    // The filter object is parented to the main window and lives as long as the window does.
    auto* events = new ComposeEvents(this, {MemoContents, EditTitle, lblInputToggle, btnAttachImage});
    m_composeEvents = events;
    // One filter serves all four controls and tells them apart by the watched object.
    for (QWidget* control : {static_cast<QWidget*>(MemoContents), static_cast<QWidget*>(EditTitle),
                             static_cast<QWidget*>(lblInputToggle), static_cast<QWidget*>(btnAttachImage)})
        control->installEventFilter(events);
    // Every memo change, whether typed or set by the program, runs MemoContentsChange.
    connect(MemoContents, &QPlainTextEdit::textChanged, this, &TFrm_Main::MemoContentsChange);
    connect(btnSetName, &PictureButton::clicked, this, &TFrm_Main::btnSetNameClick);
    connect(CheckBoxDenyNumber, &QCheckBox::toggled, this, &TFrm_Main::CheckBoxDenyNumberClick);
    connect(ImageDeleteKeyWord, &PictureButton::clicked, this, &TFrm_Main::ImageDeleteKeyWordClick);
    connect(btnSelectSpecialChar, &PictureButton::clicked, this, &TFrm_Main::btnSelectSpecialCharClick);
    connect(btnSaveSMS, &PictureButton::clicked, this, &TFrm_Main::btnSaveSMSClick);
    connect(btnIventory, &PictureButton::clicked, this, &TFrm_Main::btnIventoryClick);
    connect(btnAttachImage, &PictureButton::clicked, this, &TFrm_Main::btnAttachImageClick);
    connect(ImagePreview, &PictureButton::clicked, this, &TFrm_Main::ImagePreviewClick);
    connect(btnSendMsg, &PictureButton::clicked, this, &TFrm_Main::btnSendMsgClick);
    // Choosing the SMS type trims the memo to the SMS byte limit.
    connect(this, &TFrm_Main::SmsTypeChosen, this, &TFrm_Main::CutMemoToSms);
    // Tag starts at 0 before the placeholder goes in, which happens only if the rules allow it for
    // the current text.
    SetMemoTag(0);
    ShowMemoPlaceholder();
}

QString TFrm_Main::GetMemoPlaceholderText() { return ComposeRules::GetMemoPlaceholderText(); }

QString TFrm_Main::SanitizeMemoText(const QString& text) { return ComposeRules::SanitizeMemoText(text); }

// An unset property reads as 0.
int TFrm_Main::MemoTag() const { return MemoContents->property("Tag").toInt(); }

void TFrm_Main::SetMemoTag(int tag) { MemoContents->setProperty("Tag", tag); }

void TFrm_Main::SetMemoText(const QString& text)
{
    // The edit control leaves the caret at the start of a text the program sets; the
    // change rules are told so, whatever the control does meanwhile.
    m_memoSetByProgram = true;
    // setPlainText emits textChanged at once, so MemoContentsChange runs inside this call, sees
    // the flag still set and uses caret 0.
    MemoContents->setPlainText(text);
    m_memoSetByProgram = false;
}

void TFrm_Main::ShowMemoPlaceholder()
{
    // The tag is set before the text, so the memo is already marked when the change handler sees
    // the placeholder.
    if (!ComposeRules::ShouldShowPlaceholder(MemoContents->toPlainText()))
        return;
    SetMemoTag(ComposeRules::PlaceholderTag);
    SetMemoText(GetMemoPlaceholderText());
    SetTextColour(MemoContents, kSilver);
}

void TFrm_Main::ClearMemoPlaceholder()
{
    // Nothing changes unless the placeholder is showing, so focusing the memo never wipes real
    // text.
    if (!ComposeRules::IsPlaceholder(MemoContents->toPlainText()))
        return;
    SetMemoText(QString());
    // The text colour comes from the application palette for the memo, which undoes the grey.
    SetTextColour(MemoContents, QApplication::palette(MemoContents).color(QPalette::Text));
    SetMemoTag(0);
}

void TFrm_Main::MemoContentsChange()
{
    // Skips the textChanged that the rewrite below raises.
    if (m_memoRewriting)
        return;
    CodeSiteMethod method("TFrm_Main::MemoContentsChange");
    // A text set by the program is treated as having its caret at 0, whatever the control reports.
    const int caret = m_memoSetByProgram ? 0 : MemoContents->textCursor().position();
    const ComposeRules::MemoChange change = ComposeRules::MemoContentsChange(
        MemoContents->toPlainText(), caret, m_menuSelector.sendType, m_lastMemoText);
    // For placeholder text, the byte label, the tag and the last text all stay as they were.
    if (change.placeholder)
        return;
    if (change.rewrite) {
        // The rewritten text is set under the rewriting flag, and the caret goes where the rules
        // place it.
        m_memoRewriting = true;
        MemoContents->setPlainText(change.text);
        QTextCursor cursor = MemoContents->textCursor();
        cursor.setPosition(change.caret);
        MemoContents->setTextCursor(cursor);
        m_memoRewriting = false;
    }
    // The byte count goes both to the label and to the Tag that MemoContentsKeyPress reads for the
    // next key.
    LabelByte->setText(QString::number(change.byteCount));
    SetMemoTag(change.byteCount);
    // The rules compare the next change against this text.
    m_lastMemoText = change.lastMemoText;
}

bool TFrm_Main::MemoContentsKeyPress(int key)
{
    // Returns false to refuse the key. The decision uses whether text is selected, the byte count
    // so far (from the Tag) and the send type.
    return ComposeRules::MemoContentsKeyPress(MemoContents->textCursor().hasSelection(), MemoTag(),
                                              m_menuSelector.sendType, key);
}

void TFrm_Main::MemoContentsEnter() { ClearMemoPlaceholder(); }

void TFrm_Main::MemoContentsExit()
{
    CodeSiteMethod method("TFrm_Main::MemoContentsExit");
    const QString text = MemoContents->toPlainText();
    // The Excel column list is updated only when one is attached.
    if (m_excelColumnList)
        *m_excelColumnList = ComposeRules::ExcelColumnsOnExit(*m_excelColumnList, text);
    m_hasNameField = ComposeRules::NameFieldOnExit(m_hasNameField, text);
    ShowMemoPlaceholder();
}

void TFrm_Main::CutMemoToSms()
{
    const QString text = MemoContents->toPlainText();
    // The placeholder is never cut. The text is set again only if cutting changed it, which saves
    // a change pass.
    if (ComposeRules::IsPlaceholder(text))
        return;
    const QString cut = ComposeRules::CutToBytes(text, ComposeRules::SmsByteLimit);
    if (cut != text)
        SetMemoText(cut);
}

void TFrm_Main::EditTitleEnter()
{
    // For send types with no hint, the focus stays in the title box.
    const QString hint = ComposeRules::TitleEnterHint(m_menuSelector.sendType);
    if (hint.isEmpty())
        return;
    // The hint appears just below the title box for the rules' timeout. The focus then moves on to
    // the memo, if the memo can take it.
    QToolTip::showText(EditTitle->mapToGlobal(QPoint(0, EditTitle->height())), hint, EditTitle, {},
                       ComposeRules::TitleHintTimeoutMs);
    if (MemoContents->isEnabled() && MemoContents->isVisible())
        MemoContents->setFocus();
}

bool TFrm_Main::EditTitleKeyDown(int key)
{
    // Returns true when the key was handled, so the event filter eats it.
    switch (ComposeRules::EditTitleKeyDown(key)) {
    case ComposeRules::TitleKeyAction::ClearTitle:
        EditTitle->clear();
        return true;
    case ComposeRules::TitleKeyAction::FocusMemo:
        if (MemoContents->isEnabled() && MemoContents->isVisible())
            MemoContents->setFocus();
        return true;
    case ComposeRules::TitleKeyAction::None:
        break;
    }
    return false;
}

void TFrm_Main::btnSetNameClick()
{
    CodeSiteMethod method("TFrm_Main::btnSetNameClick");
    // The placeholder is cleared first, so in that case the caret reads 0 and the token goes into
    // an empty memo.
    ClearMemoPlaceholder();
    const int caret = MemoContents->textCursor().position();
    SetMemoText(ComposeRules::InsertNameToken(MemoContents->toPlainText(), caret));
    // Set at once here; MemoContentsExit later works it out again from the text.
    m_hasNameField = true;
}

void TFrm_Main::CheckBoxDenyNumberClick()
{
    CodeSiteMethod method("TFrm_Main::CheckBoxDenyNumberClick");
    // Runs on every toggle, including the unchecking done by logout. Checking applies the template
    // with the deny number, and unchecking removes it.
    if (CheckBoxDenyNumber->isChecked()) {
        ClearMemoPlaceholder();
        SetMemoText(ComposeRules::ApplyAdvertisementTemplate(MemoContents->toPlainText(),
                                                             ModuleSelector().GetDenyNumber()));
        return;
    }
    const QString text = MemoContents->toPlainText();
    const QString kept = ComposeRules::RemoveAdvertisementTemplate(text);
    // The text is set again only if something was removed, and the placeholder comes back if
    // nothing is left.
    if (kept != text)
        SetMemoText(kept);
    ShowMemoPlaceholder();
}

void TFrm_Main::ImageDeleteKeyWordClick()
{
    CodeSiteMethod method("TFrm_Main::ImageDeleteKeyWordClick");
    // Without a toast there is no way to confirm, so nothing is deleted.
    if (!m_toast)
        return;
    const int answer = m_toast->Ask(ComposeRules::DeleteQuestionText(), ComposeRules::DeleteButtonCaption(),
                                    ComposeRules::CancelButtonCaption());
    if (!ComposeRules::DeleteConfirmed(answer))
        return;
    SetMemoText(QString());
    EditTitle->clear();
    ShowMemoPlaceholder();
    // With the memo now empty the placeholder shows, and the focus goes to the checkbox.
    CheckBoxDenyNumber->setFocus();
}

void TFrm_Main::lblInputToggleClick()
{
    // The tag flips between the two sizes. The memo keeps its width and takes the height the rules
    // give for the new tag, and the caption follows the tag.
    m_inputToggleTag = ComposeRules::ToggleInputTag(m_inputToggleTag);
    MemoContents->resize(MemoContents->width(), ComposeRules::InputHeight(m_inputToggleTag));
    lblInputToggle->setText(ComposeRules::InputToggleCaption(m_inputToggleTag));
    // The large memo reaches over the label: it stays on top so that it can shrink it again.
    lblInputToggle->raise();
}

void TFrm_Main::lblInputToggleMouseEnter()
{
    // Hovering shows the label bold in the palette's highlight colour. Leaving sets plain black,
    // not the colour the label had before.
    QFont font = lblInputToggle->font();
    font.setBold(true);
    lblInputToggle->setFont(font);
    QPalette palette = lblInputToggle->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    lblInputToggle->setPalette(palette);
}

void TFrm_Main::lblInputToggleMouseLeave()
{
    QFont font = lblInputToggle->font();
    font.setBold(false);
    lblInputToggle->setFont(font);
    QPalette palette = lblInputToggle->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    lblInputToggle->setPalette(palette);
}

void TFrm_Main::btnSelectSpecialCharClick()
{
    CodeSiteMethod method("TFrm_Main::btnSelectSpecialCharClick");
    // The picker reaches the main window only through these hooks. The picture hook gives an empty
    // pixmap when UtilModule is not there.
    TfrmSpecialCharSelcte::Hooks hooks;
    hooks.clearMemoPlaceholder = [this] { ClearMemoPlaceholder(); };
    hooks.sendType = [this] { return m_menuSelector.sendType; };
    hooks.showToast = [this](const QString& text) { ShowToast(text); };
    hooks.picture = [](const QString& name) { return UtilModule ? UtilModule->GetBitmap(name) : QPixmap(); };
    auto* picker = new TfrmSpecialCharSelcte(this, MemoContents, std::move(hooks));
    // The picker opens where the mouse stands in the main window's own coordinates.
    picker->move(mapFromGlobal(QCursor::pos()));
    // The picker runs modal and is deleted right after it closes.
    DialogSeam::Exec(*picker);
    delete picker;
}

TFrmMyMsg* TFrm_Main::MyMsgWindow() { return LaterWindow(FrmMyMsg, this); }

TFormMsgPreview* TFrm_Main::MsgPreviewWindow() { return LaterWindow(FormMsgPreview, this); }

void TFrm_Main::btnSaveSMSClick()
{
    // When the save does not go through, the focus returns to the memo if the memo is enabled.
    if (!TFrmMyMsg::SaveComposeText(*m_door) && MemoContents->isEnabled())
        MemoContents->setFocus();
}

// The window is made here if program start did not make it.
void TFrm_Main::btnIventoryClick() { MyMsgWindow()->ShowModal(); }

void TFrm_Main::btnAttachImageClick() { m_pictureAttachment->Attach(); }

void TFrm_Main::btnAttachImageMouseEnter()
{
    m_pictureAttachment->Preview(btnAttachImage->mapFromGlobal(QCursor::pos()));
    // The box may have covered the button: once it is gone, the pointer still (or again)
    // on the button opens no new box; off the button, the next entry does.
    if (!btnAttachImage->rect().contains(btnAttachImage->mapFromGlobal(QCursor::pos())))
        m_pictureAttachment->PointerLeft();
}

void TFrm_Main::ImagePreviewClick()
{
    // The preview is built from the current compose values and the active tab's sources. For an
    // empty message or a bad sender, the focus goes to the field that needs fixing.
    switch (MsgPreviewWindow()->ShowPreview(ReadComposeValues(), ActiveSendSources())) {
    case TFormMsgPreview::Outcome::EmptyMessage:
        if (MemoContents->isEnabled())
            MemoContents->setFocus();
        break;
    case TFormMsgPreview::Outcome::BadSender:
        if (EditSender->isEnabled())
            EditSender->setFocus();
        break;
    default:
        break;
    }
}
