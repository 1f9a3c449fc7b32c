/*
 * Table-driven tests of the ComposeRules functions on plain strings, with no window. They cover
 * byte counting and cutting, sanitising, the memo change rules, the key filter, the button helpers
 * and the title helpers. Byte counts follow a double-byte code page: ASCII counts one, Hangul and
 * symbols two, a line break two, and a character outside the code page one. checkChange runs
 * MemoContentsChange on one row, checks each field of the result, then runs the rules again on
 * that result to show they settle. Send types are plain integers in the tables: 1 behaves as SMS
 * with its 90-byte limit, while 2, 3 and 10 get the 2000-byte limit.
 */
#include "app/Composerules.h"

#include "service/Moduleselector.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using CR = ComposeRules;

// A short helper that builds repeated text for the tables.
QString rep(const QString& s, int n) { return s.repeated(n); }

// Raw UTF-16 code units, unpaired surrogates included.
QString units(const char16_t* s)
{
    // Builds the string straight from the code units so unpaired surrogates are kept as they are.
    // The length comes from char_traits, so the input must be null-terminated.
    return QString(reinterpret_cast<const QChar*>(s), static_cast<qsizetype>(std::char_traits<char16_t>::length(s)));
}

// One double-byte character, used to build the Hangul rows.
const QString kHangul = QStringLiteral("가");

// A CR LF pair counts 2 in all, like a lone line break, so a, CR LF, b is 4 and not 5.
TEST(ComposeRulesBytes, CountsCodePageBytesWithLineBreaksAsTwo)
{
    struct Case
    {
        QString text;
        int bytes;
    };
    // Empty text counts 0, and symbols count two each like Hangul.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("가나"), 4},
        {QStringLiteral("\n"), 2},
        {QStringLiteral("a\nb\n"), 6},
        {QStringLiteral("a\r\nb"), 4},
        {QStringLiteral("￦"), 2},
        {QStringLiteral("★①"), 4},
        {QStringLiteral("😀"), 1}, // sent as "?"
    };
    for (const Case& c : cases)
        EXPECT_EQ(CR::ByteCount(c.text), c.bytes) << c.text.toStdString();
}

// CutToBytes keeps the longest prefix that fits the limit. With three Hangul at limit 5, the third
// would reach 6, so the cut is two characters. At limit 2 after a, a line break worth 2 is dropped
// whole.
TEST(ComposeRulesBytes, CutNeverSplitsACharacterOrALineBreak)
{
    struct Case
    {
        QString text;
        int limit;
        QString cut;
    };
    // A limit of 0 yields an empty string. CR LF at limit 2 after a drops the whole pair rather
    // than keeping the lone CR.
    const Case cases[] = {
        {QStringLiteral("가나다"), 5, QStringLiteral("가나")},
        {QStringLiteral("가나다"), 6, QStringLiteral("가나다")},
        {QStringLiteral("a\nb"), 2, QStringLiteral("a")},
        {QStringLiteral("a\nb"), 3, QStringLiteral("a\n")},
        {QStringLiteral("a\r\nb"), 2, QStringLiteral("a")},
        {QStringLiteral("a😀b"), 2, QStringLiteral("a?")}, // a byte cut passes through CP949
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CR::CutToBytes(c.text, c.limit), c.cut) << c.text.toStdString() << " @" << c.limit;
}

// Lone carriage returns, zero-width spaces and certain surrogate units are removed, while CR LF
// pairs and plain line breaks stay.
TEST(ComposeRulesBytes, SanitizeRemovesStrayUnitsOnlyAsTheirPairOrUnpaired)
{
    struct Case
    {
        QString text;
        QString clean;
    };
    // The table names the removed units itself. A particular high and low unit go when paired with
    // each other or standing alone. A pair in which only one of them appears, matched with a
    // different partner, is kept whole.
    const Case cases[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},
        {QStringLiteral("a\rb\r"), QStringLiteral("ab")},
        {QStringLiteral("a\u200Bb\u200B"), QStringLiteral("ab")},
        {units(u"x\xDB80\xDEB1y"), QStringLiteral("xy")},
        {units(u"x\xDB80"), QStringLiteral("x")},
        {units(u"\xDEB1x"), QStringLiteral("x")},
        {units(u"\xDB80" "a"), QStringLiteral("a")},
        // Other characters keep both halves, also when one half is a stray unit.
        {units(u"\xD83D\xDEB1"), units(u"\xD83D\xDEB1")},
        {units(u"\xDB80\xDC00"), units(u"\xDB80\xDC00")},
        {QStringLiteral("a\nb"), QStringLiteral("a\nb")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CR::SanitizeMemoText(c.text), c.clean);
}

// One row for MemoContentsChange: the edited text with its caret, the send type and the text
// before the edit, and what the rules should turn it into.
struct ChangeCase
{
    const char* what;
    int type;
    QString text;
    // The caret position in the edited text, in QString units.
    int caret;
    // The memo text before this edit, which the rules may restore when the edit overflows.
    QString last;
    QString result;
    int caretAfter; // -1: the text is not rewritten
};

// A row whose caretAfter is -1 must come back unchanged, with rewrite false and the caret where it
// was. Any other row must set rewrite and move the caret to caretAfter.
void checkChange(const ChangeCase& c)
{
    const CR::MemoChange change = CR::MemoContentsChange(c.text, c.caret, c.type, c.last);
    EXPECT_FALSE(change.placeholder) << c.what;
    EXPECT_EQ(change.text, c.result) << c.what;
    EXPECT_EQ(change.rewrite, c.caretAfter >= 0) << c.what;
    EXPECT_EQ(change.caret, c.caretAfter >= 0 ? c.caretAfter : c.caret) << c.what;
    // Both byteCount and lastMemoText must describe the final text, so the next edit is compared
    // against what is now shown.
    EXPECT_EQ(change.byteCount, CR::ByteCount(c.result)) << c.what;
    EXPECT_EQ(change.lastMemoText, c.result) << c.what;
    // Running the rules again on their own result changes nothing further.
    const CR::MemoChange again = CR::MemoContentsChange(change.text, 0, c.type, change.lastMemoText);
    EXPECT_FALSE(again.rewrite) << c.what;
}

TEST(ComposeRulesChange, SmsCutsAndRestores)
{
    // Forty-five Hangul fill the SMS exactly. The first row, with 44 of them as the previous text,
    // is the last accepted keystroke and is left alone.
    const QString full = rep(kHangul, 45);
    const QString ascii90 = rep(QStringLiteral("x"), 90);
    // A 46th Hangul at caret 46 gives 92 bytes, and the earlier full text comes back with the
    // caret at 45. A leading a plus 45 Hangul gives 91 bytes and is cut to 89, since one more
    // Hangul would pass 90. Inserting yz at caret 12 of 90 x's restores the 90 x's, with the caret
    // left at 12.
    const ChangeCase cases[] = {
        {"45 Hangul fill the SMS exactly", 1, full, 45, rep(kHangul, 44), full, -1},
        {"a 46th Hangul is refused", 1, full + kHangul, 46, full, full, 45},
        {"odd count ending double-byte is cut to 89", 1, QStringLiteral("a") + full, 0, QString(),
         QStringLiteral("a") + rep(kHangul, 44), 0},
        {"insertion in the middle restores the previous text", 1,
         ascii90.left(10) + QStringLiteral("yz") + ascii90.mid(10), 12, ascii90, ascii90, 12},
        {"a paste into an empty memo keeps the first 90", 1, rep(QStringLiteral("p"), 100), 100, QString(),
         rep(QStringLiteral("p"), 90), 90},
        {"caret past 89 cuts to 90", 1, rep(QStringLiteral("x"), 88) + QStringLiteral("가나"), 90,
         QStringLiteral("prev"), rep(QStringLiteral("x"), 88) + kHangul, 89},
        {"the 90-byte cut does not split a double-byte character", 1,
         rep(QStringLiteral("x"), 89) + QStringLiteral("가b"), 91, QStringLiteral("prev"),
         rep(QStringLiteral("x"), 89), 89},
        // A line break counts as two characters for the caret test too: 45 line breaks put the
        // caret at 92, past 89, so the text is cut rather than restored.
        {"caret counted with CR LF line breaks", 1, rep(QStringLiteral("\n"), 45) + QStringLiteral("a"), 46,
         QStringLiteral("prev"), rep(QStringLiteral("\n"), 45), 45},
    };
    // Across these rows, a caret at or before 89 with a previous text restores that text, while a
    // caret past 89, or no previous text, cuts. For example, 88 x plus two Hangul with the caret
    // at 90 becomes 88 x plus one Hangul with the caret at 89.
    for (const ChangeCase& c : cases)
        checkChange(c);
}

// Types 2, 3 and 10 share the 2000-byte limit, and an over-limit text is cut with the caret sent
// to 0. For example, 1050 Hangul is 2100 bytes and keeps 1000. 1999 x plus one Hangul is 2001
// bytes and loses the Hangul entirely rather than half of it.
TEST(ComposeRulesChange, LongTypesCutAboveTwoThousandOnly)
{
    const ChangeCase cases[] = {
        {"2,100 bytes keep the first 2000, caret to the start", 2, rep(kHangul, 1050), 1050, QString(),
         rep(kHangul, 1000), 0},
        {"exactly 2000 bytes are left alone", 3, rep(kHangul, 1000), 500, QString(), rep(kHangul, 1000), -1},
        {"2001 bytes never split the last character", 10, rep(QStringLiteral("x"), 1999) + kHangul, 2000,
         QString(), rep(QStringLiteral("x"), 1999), 0},
        {"an SMS-sized overflow is nothing for LMS", 2, rep(kHangul, 46), 46, QString(), rep(kHangul, 46), -1},
    };
    for (const ChangeCase& c : cases)
        checkChange(c);
}

// The backslash becomes the won sign without moving the caret, as one unit replaces one. The
// trailing lone CR and zero-width space are removed, and the caret moves back to the new end, 2.
TEST(ComposeRulesChange, BackslashBecomesWonSignAndStrayUnitsGo)
{
    const ChangeCase cases[] = {
        {"backslash", 1, QStringLiteral("a\\b"), 2, QString(), QStringLiteral("a￦b"), 2},
        {"lone CR and zero-width space at the end", 2, QStringLiteral("ab\r\u200B"), 4, QString(),
         QStringLiteral("ab"), 2},
        {"stray pair", 2, units(u"ab\xDB80\xDEB1"), 4, QString(), QStringLiteral("ab"), 2},
    };
    for (const ChangeCase& c : cases)
        checkChange(c);
    // A backslash and a line break each count two bytes after the rules: one becomes the won sign,
    // the other is counted as CR LF.
    EXPECT_EQ(CR::MemoContentsChange(QStringLiteral("\\"), 1, 1, QString()).byteCount, 2);
    EXPECT_EQ(CR::MemoContentsChange(QStringLiteral("\n"), 1, 1, QString()).byteCount, 2);
}

TEST(ComposeRulesChange, PlaceholderIsNeitherCountedNorCut)
{
    const QString placeholder = CR::GetMemoPlaceholderText();
    // The placeholder must be longer than the SMS limit for the no-cut check below to mean
    // anything.
    ASSERT_GT(CR::ByteCount(placeholder), CR::SmsByteLimit);
    const CR::MemoChange change = CR::MemoContentsChange(placeholder, 0, CR::TypeSms, QString());
    EXPECT_TRUE(change.placeholder);
    EXPECT_FALSE(change.rewrite);
    EXPECT_EQ(change.text, placeholder);

    // IsPlaceholder ignores surrounding whitespace but not extra characters. ShouldShowPlaceholder
    // is true for a whitespace-only memo and false once any character is there.
    EXPECT_TRUE(CR::IsPlaceholder(QStringLiteral("  ") + placeholder + QStringLiteral("\n")));
    EXPECT_FALSE(CR::IsPlaceholder(placeholder + QStringLiteral("!")));
    EXPECT_TRUE(CR::ShouldShowPlaceholder(QStringLiteral(" \n\t")));
    EXPECT_FALSE(CR::ShouldShowPlaceholder(QStringLiteral(" a ")));
}

// The tag holds the current byte count. For SMS a key is accepted at 89 and refused at 90, unless
// text is selected or the key is 8 (backspace). Type 2 stops at 2000. The placeholder tag refuses
// typing, and at the long limit Enter (13) is refused too.
TEST(ComposeRulesKeys, TypingStopsAtTheLimitUnlessSelectionOrBackspace)
{
    struct Case
    {
        bool selection;
        int tag;
        int type;
        int key;
        bool accepted;
    };
    const Case cases[] = {
        {false, 89, 1, 'a', true},   {false, 90, 1, 'a', false}, {true, 90, 1, 'a', true},
        {false, 90, 1, 8, true},     {false, 1999, 2, 'a', true}, {false, 2000, 2, 'a', false},
        {false, CR::PlaceholderTag, 1, 'a', false}, {false, 2000, 10, 13, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CR::MemoContentsKeyPress(c.selection, c.tag, c.type, c.key), c.accepted)
            << c.tag << " type " << c.type << " key " << c.key;
}

// A caret past the end of an empty text still gives the token alone. NameFieldOnExit stays true
// only when the flag was set and a complete token remains.
TEST(ComposeRulesButtons, NameTokenGoesToTheCaret)
{
    EXPECT_EQ(CR::InsertNameToken(QStringLiteral("안녕님"), 2), QStringLiteral("안녕[이름]님"));
    EXPECT_EQ(CR::InsertNameToken(QString(), 5), QStringLiteral("[이름]"));
    EXPECT_TRUE(CR::NameFieldOnExit(true, QStringLiteral("a [이름] b")));
    EXPECT_FALSE(CR::NameFieldOnExit(true, QStringLiteral("a [이름 b")));
    EXPECT_FALSE(CR::NameFieldOnExit(false, QStringLiteral("[이름]")));
}

// The template places existing text between the header and the contact line, followed by one line
// break. With the sample number the empty template is 46 bytes, and hello plus its line break adds
// 5 + 2 to make 53.
TEST(ComposeRulesButtons, AdvertisementTemplateAndItsByteCount)
{
    const QString number = QStringLiteral("080.855.1200");
    const QString empty = CR::ApplyAdvertisementTemplate(QString(), number);
    EXPECT_EQ(empty, QStringLiteral("(광고)업체명\n\n연락처\n\n무료거부080.855.1200"));
    EXPECT_EQ(CR::ByteCount(empty), 46);

    const QString withText = CR::ApplyAdvertisementTemplate(QStringLiteral("hello"), number);
    EXPECT_EQ(withText, QStringLiteral("(광고)업체명\n\nhello\n연락처\n\n무료거부080.855.1200"));
    EXPECT_EQ(CR::ByteCount(withText), 53);

    // An SMS too long for the template is cut to its limit by the change rules.
    const QString longText = CR::ApplyAdvertisementTemplate(rep(QStringLiteral("z"), 60), number);
    // Sixty z's inside the template pass 90 bytes, and the SMS change rules cut the result to
    // exactly 90.
    EXPECT_EQ(CR::MemoContentsChange(longText, 0, CR::TypeSms, QString()).byteCount, 90);

    // The module selector's deny number must be non-empty and is what the template ends with.
    const QString edition = ModuleSelector().GetDenyNumber();
    EXPECT_FALSE(edition.isEmpty());
    EXPECT_TRUE(CR::ApplyAdvertisementTemplate(QString(), edition).endsWith(QStringLiteral("무료거부") + edition));

    // Removing the template from a templated memo leaves nothing, not even the wrapped hello. Text
    // without the template's mark comes back as it is.
    EXPECT_EQ(CR::RemoveAdvertisementTemplate(withText), QString());
    EXPECT_EQ(CR::RemoveAdvertisementTemplate(QStringLiteral("no mark")), QStringLiteral("no mark"));
}

// The column list is kept whole while any of its tokens remains in the text, and emptied when none
// does. A token with a space inside matches nothing, and an entry with nothing after = never keeps
// the list.
TEST(ComposeRulesButtons, MergeColumnsKeptWhileAnyTokenRemains)
{
    const QStringList columns = {QStringLiteral("1=<이름>"), QStringLiteral("2=<금액>")};
    EXPECT_EQ(CR::ExcelColumnsOnExit(columns, QStringLiteral("합계 <금액> 원")), columns);
    EXPECT_TRUE(CR::ExcelColumnsOnExit(columns, QStringLiteral("<이 름>")).isEmpty());
    EXPECT_TRUE(CR::ExcelColumnsOnExit({QStringLiteral("1=")}, QStringLiteral("any")).isEmpty());
}

TEST(ComposeRulesButtons, DeleteOnlyOnOk)
{
    // Only result 1 counts as Ok.
    EXPECT_TRUE(CR::DeleteConfirmed(1));
    EXPECT_FALSE(CR::DeleteConfirmed(9)); // Cancel
    EXPECT_FALSE(CR::DeleteConfirmed(2)); // close box
}

TEST(ComposeRulesButtons, SizeToggleSwitchesHeightAndCaption)
{
    int tag = 0;
    // Tag 0 is the small memo, 126 high. Toggling gives 400, and toggling again returns the tag to
    // 0.
    EXPECT_EQ(CR::InputHeight(tag), 126);
    EXPECT_EQ(CR::InputToggleCaption(tag), QStringLiteral("입력창 크게"));
    tag = CR::ToggleInputTag(tag);
    EXPECT_EQ(CR::InputHeight(tag), 400);
    EXPECT_EQ(CR::InputToggleCaption(tag), QStringLiteral("입력창 작게"));
    EXPECT_EQ(CR::ToggleInputTag(tag), 0);
}

TEST(ComposeRulesTitle, HintForSmsKeysAndSendForm)
{
    // Only SMS gets a hint when the title is entered.
    EXPECT_EQ(CR::TitleEnterHint(CR::TypeSms), QStringLiteral("SMS(단문)는 제목을 지원하지 않습니다."));
    for (int type : {CR::TypeLms, CR::TypeMms, CR::TypePush})
        EXPECT_TRUE(CR::TitleEnterHint(type).isEmpty()) << type;
    // Escape (27) clears the title and Enter (13) moves the focus to the memo.
    EXPECT_EQ(CR::EditTitleKeyDown(27), CR::TitleKeyAction::ClearTitle);
    EXPECT_EQ(CR::EditTitleKeyDown(13), CR::TitleKeyAction::FocusMemo);
    EXPECT_EQ(CR::EditTitleKeyDown('A'), CR::TitleKeyAction::None);
    EXPECT_EQ(CR::TitleMaxLength, 50);
    // TitleForSend trims whitespace and drops control characters. MessageForSend trims the message
    // and turns CR LF into a single line feed.
    EXPECT_EQ(CR::TitleForSend(QStringLiteral(" \t제목 \x01")), QStringLiteral("제목"));
    EXPECT_EQ(CR::MessageForSend(QStringLiteral("\n a\r\nb\n ")), QStringLiteral("a\nb"));
}

} // namespace
