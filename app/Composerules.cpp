/*
 * Implements the compose area's text rules as plain functions over strings and integers. Lengths
 * are CP949 byte counts in which each lone LF adds one byte, so it costs what CR LF costs, and
 * caret positions are shifted the same way. MemoContentsChange is the main path: it recognises the
 * placeholder, sanitises the text, swaps backslashes for WonSign and counts bytes. Above the
 * type's limit it cuts the text or falls back to the previous text. The caller must pass the
 * returned lastMemoText into the next call, because that is the SMS fallback. The remaining
 * functions are small mappings of tags, keys and captions.
 */
#include "app/Composerules.h"

#include "platform/Texttrim.h"

#include "platform/AnsiCodec.h"
#include "platform/CodeSite.h"

#include <algorithm>

namespace {

// A surrogate pair that SanitizeMemoText drops whole; it also drops either half when that half
// stands alone.
constexpr char16_t kStrayHigh = 0xDB80;
constexpr char16_t kStrayLow = 0xDEB1;
constexpr char16_t kZeroWidthSpace = 0x200B;

// The i == 0 test keeps at(i - 1) in range, and an LF right after a CR belongs to a CR LF pair, so
// it is not counted a second time.
bool isLoneLineFeed(const QString& text, qsizetype i)
{
    return text.at(i) == u'\n' && (i == 0 || text.at(i - 1) != u'\r');
}

int clampCaret(int caret, const QString& text)
{
    // Keeps a caret within 0..size: -3 gives 0, and 50 on a 10-character text gives 10.
    return std::clamp(caret, 0, static_cast<int>(text.size()));
}

// The last code point of the text takes two bytes in CP949.
bool endsWithDoubleByte(const QString& text)
{
    if (text.isEmpty())
        return false;
    // A surrogate pair is measured as one code point, so a non-BMP character at the end is not
    // split before conversion.
    qsizetype start = text.size() - 1;
    if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
        --start;
    return AnsiCodec::ByteCount(text.mid(start)) == 2;
}

} // namespace

QString ComposeRules::NameToken() { return QStringLiteral("[이름]"); }

QString ComposeRules::AdvertisementMark() { return QStringLiteral("(광고)"); }

QString ComposeRules::GetMemoPlaceholderText()
{
    return QStringLiteral("광고 문자의 경우 (광고) 표기 및 무료 수신거부를 문자 내용에 포함하여 발송해야 합니다. "
                          "이를 어길 시 3,000만 원 이하의 과태료가 부과될 수 있습니다. "
                          "자세한 내용은 홈페이지 공지사항을 참고하세요.");
}

QString ComposeRules::TitleHintText() { return QStringLiteral("SMS(단문)는 제목을 지원하지 않습니다."); }

QString ComposeRules::DeleteQuestionText() { return QStringLiteral("문자 내용을 삭제하시겠습니까?"); }

QString ComposeRules::DeleteButtonCaption() { return QStringLiteral("내용삭제"); }

QString ComposeRules::CancelButtonCaption() { return QStringLiteral("취소"); }



int ComposeRules::ByteLimit(int sendType)
{
    return sendType == TypeSms ? SmsByteLimit : LongByteLimit;
}

int ComposeRules::ByteCount(const QString& text)
{
    // QPlainTextEdit holds a line break as one LF; the service counts CR LF.
    int loneLineFeeds = 0;
    // Example: "a\nb" converts to 3 bytes and has one lone LF, giving 4; "a\r\nb" converts to 4
    // bytes with none, also giving 4.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isLoneLineFeed(text, i))
            ++loneLineFeeds;
    return AnsiCodec::ByteCount(text) + loneLineFeeds;
}

QString ComposeRules::CutToBytes(const QString& text, int maxBytes)
{
    CodeSiteMethod log("ComposeRules::CutToBytes");
    // A zero or negative budget gives an empty string without converting anything.
    if (maxBytes <= 0)
        return QString();
    // CP949 gives every code point one byte (ASCII or "?") or two (lead byte >= 0x80), so
    // the converted form can be walked alongside the text.
    const QByteArray ansi = AnsiCodec::ToAnsi(text);
    const qsizetype size = text.size();
    qsizetype i = 0;
    qsizetype ansiPos = 0;
    int used = 0;
    while (i < size) {
        const QChar c = text.at(i);
        // units are UTF-16 code units consumed, ansiLength is bytes consumed in the converted
        // form, and cost is bytes charged against maxBytes; they differ only for a lone LF, which
        // is one converted byte charged as two.
        int units = 1;
        int ansiLength = 1;
        int cost = 1;
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') {
            units = 2;
            ansiLength = 2;
            cost = 2;
        } else if (c == u'\n') {
            // A lone LF occupies one converted byte but is charged 2, matching ByteCount.
            cost = 2;
        } else {
            // A surrogate pair advances two code units but, once converted, occupies one or two
            // bytes like any other code point.
            if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
                units = 2;
            if (ansiPos < ansi.size() && static_cast<unsigned char>(ansi.at(ansiPos)) >= 0x80)
                ansiLength = 2;
            cost = ansiLength;
        }
        // The first character that would exceed the budget stops the walk. Example: "ab\n" with
        // maxBytes 3 charges 1 and 1, then the LF's 2 would make 4, so the result is "ab".
        if (used + cost > maxBytes)
            break;
        used += cost;
        i += units;
        ansiPos += ansiLength;
    }
    // Decoding the converted prefix means a character CP949 cannot hold comes back as its
    // substitute, not as the original character.
    return AnsiCodec::FromAnsi(ansi.left(ansiPos));
}

QString ComposeRules::SanitizeMemoText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        const bool hasNext = i + 1 < size;
        // A CR survives only together with the LF after it, and both are copied in one step; a
        // lone CR is dropped.
        if (c == u'\r') {
            if (hasNext && text.at(i + 1) == u'\n') {
                out.append(c);
                out.append(text.at(++i));
            }
            continue;
        }
        if (c.unicode() == kZeroWidthSpace)
            continue;
        if (c.isHighSurrogate() && hasNext && text.at(i + 1).isLowSurrogate()) {
            // Only the stray pair itself goes; any other character keeps both its halves.
            if (!(c.unicode() == kStrayHigh && text.at(i + 1).unicode() == kStrayLow)) {
                out.append(c);
                out.append(text.at(i + 1));
            }
            // Both halves are consumed, whether they were copied or dropped.
            ++i;
            continue;
        }
        // A stray half that did not form the pair above is dropped on its own; any other unpaired
        // code unit is copied.
        if (c.unicode() == kStrayHigh || c.unicode() == kStrayLow)
            continue;
        out.append(c);
    }
    return out;
}

bool ComposeRules::ShouldShowPlaceholder(const QString& memoText)
{
    return TrimBlanks(memoText).isEmpty();
}

bool ComposeRules::IsPlaceholder(const QString& memoText)
{
    return TrimBlanks(memoText) == GetMemoPlaceholderText();
}

int ComposeRules::DesignCaret(const QString& text, int caret)
{
    // The service's own editor counts a line break as two characters (CR LF).
    const int end = clampCaret(caret, text);
    // Each lone LF before the caret shifts it by one. Example: "a\nb" with caret 2 gives 3.
    int position = end;
    for (qsizetype i = 0; i < end; ++i)
        if (isLoneLineFeed(text, i))
            ++position;
    return position;
}

ComposeRules::MemoChange ComposeRules::MemoContentsChange(const QString& memoText, int caret, int sendType,
                                                          const QString& lastMemoText)
{
    CodeSiteMethod log("ComposeRules::MemoContentsChange");
    MemoChange change;
    // The memo is compared after a CP949 round trip. Nothing is rewritten, and the count becomes
    // PlaceholderTag, which is not below either limit. MemoContentsKeyPress then admits only
    // Backspace or keys typed while there is a selection.
    if (AnsiCodec::ThroughAnsi(memoText) == GetMemoPlaceholderText()) {
        change.placeholder = true;
        change.text = memoText;
        change.caret = caret;
        change.byteCount = PlaceholderTag;
        change.lastMemoText = lastMemoText;
        return change;
    }

    QString text = SanitizeMemoText(memoText);
    // Because every backslash is replaced before counting, a typed backslash on its own makes the
    // text differ from memoText, so the memo is rewritten.
    text.replace(u'\\', QChar(WonSign));
    int newCaret = caret;
    const int count = ByteCount(text);
    CodeSite::Send(QStringLiteral("ComposeRules::MemoContentsChange bytes"), count);

    // An SMS over 90 bytes has three outcomes. Example: 91 bytes ending in a double-byte character
    // are cut to at most 89. Otherwise, a design caret at or before 89 with a previous text
    // restores that text. Otherwise the text is cut to 90.
    if (sendType == TypeSms && count > SmsByteLimit) {
        if (endsWithDoubleByte(text) && count % 2 == 1)
            text = CutToBytes(text, SmsByteLimit - 1);
        else if (DesignCaret(text, caret) <= SmsByteLimit - 1 && !lastMemoText.isEmpty())
            text = lastMemoText; // an insertion into a full message is refused as a whole
        else
            text = CutToBytes(text, SmsByteLimit);
    } else if (sendType != TypeSms && count > LongByteLimit) {
        // At exactly the limit nothing is rewritten, so the caret stays where it is.
        text = CutToBytes(text, LongByteLimit);
        newCaret = 0;
    }

    // Any change from sanitising, the backslash swap or a cut sets rewrite; when nothing changed,
    // the caller's caret is kept.
    change.rewrite = text != memoText;
    change.text = text;
    // A rewritten text may be shorter than the caret position, so the caret is clamped into it.
    change.caret = change.rewrite ? clampCaret(newCaret, text) : caret;
    // Counted again after any cut, so LabelByte and the Tag show the final text's size.
    change.byteCount = ByteCount(text);
    change.lastMemoText = text;
    return change;
}

bool ComposeRules::MemoContentsKeyPress(bool hasSelection, int memoTag, int sendType, int key)
{
    // memoTag is the last byteCount or PlaceholderTag. Example: an SMS with tag 90 drops typed
    // characters unless text is selected or the key is Backspace; with tag 89 they pass, and
    // MemoContentsChange handles any overflow.
    return hasSelection || memoTag < ByteLimit(sendType) || key == KeyBackspace;
}

QString ComposeRules::InsertNameToken(const QString& memoText, int caret)
{
    // The caret is clamped first, so an out-of-range caret puts the token at the start or the end.
    const int at = clampCaret(caret, memoText);
    return memoText.left(at) + NameToken() + memoText.mid(at);
}

QString ComposeRules::ApplyAdvertisementTemplate(const QString& memoText, const QString& denyNumber)
{
    QString body = memoText;
    // An empty memo adds no line of its own to the template.
    if (!body.isEmpty())
        body += u'\n';
    return AdvertisementMark() + QStringLiteral("업체명\n\n") + body + QStringLiteral("연락처\n\n무료거부") + denyNumber;
}

QString ComposeRules::RemoveAdvertisementTemplate(const QString& memoText)
{
    // The whole text is cleared when the mark appears anywhere in it, not just the template's
    // parts.
    return memoText.contains(AdvertisementMark()) ? QString() : memoText;
}

QStringList ComposeRules::ExcelColumnsOnExit(const QStringList& excelColumnList, const QString& memoText)
{
    for (const QString& line : excelColumnList) {
        // Each entry's token is what follows its first '='; an entry without '=' or with nothing
        // after it is skipped. Example: "col=tok" keeps the whole list when the memo contains
        // "tok".
        const qsizetype eq = line.indexOf(u'=');
        const QString token = eq < 0 ? QString() : line.mid(eq + 1);
        if (!token.isEmpty() && memoText.contains(token))
            return excelColumnList;
    }
    return QStringList();
}

bool ComposeRules::NameFieldOnExit(bool hasNameField, const QString& memoText)
{
    return hasNameField && memoText.contains(NameToken());
}

bool ComposeRules::DeleteConfirmed(int toastResult)
{
    return toastResult == 1;
}

QString ComposeRules::TitleEnterHint(int sendType)
{
    return sendType == TypeSms ? TitleHintText() : QString();
}

ComposeRules::TitleKeyAction ComposeRules::EditTitleKeyDown(int key)
{
    if (key == KeyEscape)
        return TitleKeyAction::ClearTitle;
    if (key == KeyEnter)
        return TitleKeyAction::FocusMemo;
    return TitleKeyAction::None;
}

int ComposeRules::ToggleInputTag(int tag)
{
    // Any tag other than 0 toggles to 0.
    return tag == 0 ? 1 : 0;
}

int ComposeRules::InputHeight(int tag)
{
    return tag == 1 ? LargeMemoHeight : SmallMemoHeight;
}

QString ComposeRules::InputToggleCaption(int tag)
{
    return tag == 1 ? QStringLiteral("입력창 작게") : QStringLiteral("입력창 크게");
}

QString ComposeRules::MessageForSend(const QString& memoText)
{
    QString text = TrimBlanks(memoText);
    // Trimming comes before CR LF becomes LF; lone LFs are already in the sent form.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString ComposeRules::TitleForSend(const QString& title)
{
    return TrimBlanks(title);
}
