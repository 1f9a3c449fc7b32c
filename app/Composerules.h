#pragma once

#include <QString>
#include <QStringList>

// The text rules of the compose area (message memo, title box and the buttons that edit the
// text), free of widgets so that tests drive them directly. The main window calls them from
// its handlers and applies what they return to MemoContents, EditTitle and LabelByte.
//
// Memo texts are taken as QPlainTextEdit holds them: a line break is one LF. Every line
// break counts 2 bytes (CR LF, as the service counts it); a CR LF pair is also accepted and
// counts 2. Caret positions are character positions in that same text.
class ComposeRules
{
public:
    // Message types (MainMenuSelector sendType).
    static constexpr int TypeSms = 1;
    static constexpr int TypeLms = 2;
    static constexpr int TypeMms = 3;
    static constexpr int TypePush = 10;

    static constexpr int SmsByteLimit = 90;
    static constexpr int LongByteLimit = 2000;
    // MemoContents Tag while the placeholder is shown.
    static constexpr int PlaceholderTag = 2000;
    static constexpr int TitleMaxLength = 50;
    static constexpr int TitleHintTimeoutMs = 4500;
    static constexpr int SmallMemoHeight = 126;
    static constexpr int LargeMemoHeight = 400;
    static constexpr int KeyBackspace = 8;
    static constexpr int KeyEnter = 13;
    static constexpr int KeyEscape = 27;
    static constexpr char16_t WonSign = u'\uFFE6';

    static QString NameToken();              // "[이름]"
    static QString AdvertisementMark();      // "(광고)"
    static QString GetMemoPlaceholderText();
    static QString TitleHintText();          // balloon at the title box for SMS
    static QString DeleteQuestionText();
    static QString DeleteButtonCaption();
    static QString CancelButtonCaption();


    // 90 for SMS, 2000 for every other type.
    static int ByteLimit(int sendType);
    // CP949 bytes of the text with every line break counted as CR LF; a character CP949
    // cannot hold counts 1 (it would be sent as "?").
    static int ByteCount(const QString& text);
    // The longest prefix of whole characters (a CR LF pair is one) that fits maxBytes,
    // passed through CP949 as a byte cut is. Never splits a double-byte character.
    static QString CutToBytes(const QString& text, int maxBytes);
    // Removes a CR not followed by LF, U+200B, and the stray code units 0xDB80/0xDEB1 when
    // they form their own pair or stand unpaired; a CR LF pair stays.
    static QString SanitizeMemoText(const QString& text);

    // Placeholder: shown when the trimmed memo is empty (ShowMemoPlaceholder), cleared when
    // the trimmed memo is the placeholder (ClearMemoPlaceholder; the send flow's empty test).
    static bool ShouldShowPlaceholder(const QString& memoText);
    static bool IsPlaceholder(const QString& memoText);

    // What MemoContentsChange makes of the memo after a change. The main window applies it
    // once (with its own change handler held off while it sets the text):
    //   placeholder  true: leave everything as it is (the placeholder is not counted).
    //   rewrite      true: set the memo to text, then the caret to caret.
    //   byteCount    shown by LabelByte and kept as the memo's Tag.
    //   lastMemoText the new m_lastMemoText (the text the memo holds afterwards).
    struct MemoChange
    {
        bool placeholder = false;
        bool rewrite = false;
        QString text;
        int caret = 0;
        int byteCount = 0;
        QString lastMemoText;
    };
    // caret: where the caret stands now; after the program set the text, 0 (where
    // QPlainTextEdit::setPlainText leaves it).
    static MemoChange MemoContentsChange(const QString& memoText, int caret, int sendType,
                                         const QString& lastMemoText);

    // MemoContentsKeyPress: false when the typed character must be dropped.
    static bool MemoContentsKeyPress(bool hasSelection, int memoTag, int sendType, int key);

    // btnSetNameClick: the token inserted at the caret (a selection is not replaced).
    static QString InsertNameToken(const QString& memoText, int caret);
    // CheckBoxDenyNumberClick, box ticked: the advertisement template around the text.
    static QString ApplyAdvertisementTemplate(const QString& memoText, const QString& denyNumber);
    // CheckBoxDenyNumberClick, box unticked: empty when the text holds "(광고)".
    static QString RemoveAdvertisementTemplate(const QString& memoText);

    // MemoContentsExit: the merge columns kept (all when any token is still in the text,
    // else none) and whether the name token is still in use.
    static QStringList ExcelColumnsOnExit(const QStringList& excelColumnList, const QString& memoText);
    static bool NameFieldOnExit(bool hasNameField, const QString& memoText);

    // ImageDeleteKeyWordClick: delete only when the question was answered with OK (1);
    // Cancel (9) and the close box (2) keep the text.
    static bool DeleteConfirmed(int toastResult);

    // EditTitleEnter: the hint to show for this type (empty: none, keep the focus).
    static QString TitleEnterHint(int sendType);
    enum class TitleKeyAction { None, ClearTitle, FocusMemo };
    static TitleKeyAction EditTitleKeyDown(int key);

    // lblInputToggle: tag 0 small memo, 1 large memo.
    static int ToggleInputTag(int tag);
    static int InputHeight(int tag);
    static QString InputToggleCaption(int tag);

    // The texts the send job takes from the compose area: trimmed, line breaks as LF.
    static QString MessageForSend(const QString& memoText);
    static QString TitleForSend(const QString& title);

private:
    static int DesignCaret(const QString& text, int caret);
};
