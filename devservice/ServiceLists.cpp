/*
 * Serves the account's lists from the in-memory ServiceData: address-book groups and contacts,
 * saved messages, app members, the opt-out list and the sender numbers. Each public handler first
 * gets the account from Authorize, then dispatches on the request's "mode" field, answering with
 * BadRequest for a mode it does not handle. List replies share the Page helper, which cuts one
 * page out of the filtered rows while the reply's total counts all of them. The opt-out helpers
 * and SavedMessages edit the account in place, giving new entries codes from NextCode and keeping
 * maxdenydate on the time of the latest opt-out change.
 */
#include "devservice/ServiceLists.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace devservice {

namespace {

const int kCodeOk = 200;
// Upper bound for a requested page size; it keeps (page - 1) * scale and the returned page
// bounded.
const int kMaxScale = 500000;

QJsonObject BadRequest()
{
    return Refusal(400, QStringLiteral("잘못된 요청입니다."));
}

QJsonObject Ok(const QString& mode, const QString& msg = QString())
{
    return QJsonObject{{QStringLiteral("code"), kCodeOk}, {QStringLiteral("msg"), msg}, {QStringLiteral("mode"), mode}};
}

// The rows of one page: page counts from 1, scale rows a page.
template <typename T>
QList<T> Page(const QList<T>& rows, const RecordedRequest& request)
{
    // A missing, non-numeric or zero page reads as 1; a missing or non-positive scale reads as 20.
    // Example: page 3, scale 20 gives first 40 and returns rows 40 to 59, or fewer when the list
    // is shorter.
    const int page = std::max(1, FieldValue(request, QStringLiteral("page")).toInt());
    int scale = FieldValue(request, QStringLiteral("scale")).toInt();
    scale = scale <= 0 ? 20 : std::min(scale, kMaxScale);
    // Computed in 64 bits so a large page number times the scale cannot overflow int.
    const qint64 first = qint64(page - 1) * scale;
    // A page past the end gives an empty list rather than an error.
    if (first >= rows.size())
        return {};
    return rows.mid(first, scale);
}

bool Matches(const QString& value, const QString& keyword)
{
    // An empty keyword matches every value; otherwise the match is a case-insensitive substring.
    return keyword.isEmpty() || value.contains(keyword, Qt::CaseInsensitive);
}

QString GroupName(const Account& a, const QString& code)
{
    for (const Group& g : a.groups) {
        // An empty code never matches, so a contact without a group gets an empty group name even
        // if a group has an empty code.
        if (!code.isEmpty() && g.groupcode == code)
            return g.groupname;
    }
    return QString();
}

QString NextCode(const QString& prefix, const QStringList& used)
{
    // Starts at the count of used codes plus one and steps up until a free code is found. Example:
    // codes X1 and X3 give 2 used, so X3 is tried, is taken, and X4 is returned.
    for (int n = used.size() + 1;; ++n) {
        const QString code = prefix + QString::number(n);
        if (!used.contains(code))
            return code;
    }
}

// --- opt-out list ---

QList<OptOutEntry> FilterOptOut(const Account& a, const RecordedRequest& request)
{
    // The phone filter is a digit substring match; an empty phone field keeps every entry.
    const QString phone = DigitsOnly(FieldValue(request, QStringLiteral("phone")));
    const bool byDate = FieldValue(request, QStringLiteral("datetype")) == QLatin1String("regdate");
    const QString from = FieldValue(request, QStringLiteral("sdate"));
    const QString to = FieldValue(request, QStringLiteral("edate"));
    QList<OptOutEntry> rows;
    for (const OptOutEntry& e : a.optOut) {
        if (!Matches(DigitsOnly(e.phone), phone))
            continue;
        // The first 10 characters of "yyyy-MM-dd HH:mm:ss" are the day; sdate and edate are
        // compared with it as text, so they only filter correctly in the same yyyy-MM-dd form. An
        // empty bound is open.
        const QString day = e.regdate.left(10);
        if (byDate && ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to)))
            continue;
        rows.append(e);
    }
    // Newest first, like the service's own pages.
    std::stable_sort(rows.begin(), rows.end(), [](const OptOutEntry& x, const OptOutEntry& y) { return x.regdate > y.regdate; });
    return rows;
}

QJsonObject OptOutList(Account& a, const RecordedRequest& request)
{
    const QList<OptOutEntry> all = FilterOptOut(a, request);
    const QList<OptOutEntry> rows = Page(all, request);
    QJsonArray info;
    for (const OptOutEntry& e : rows)
        info.append(QJsonObject{{QStringLiteral("denycode"), e.denycode}, {QStringLiteral("phone"), e.phone}, {QStringLiteral("regdate"), e.regdate}});
    QJsonObject reply = Ok(QStringLiteral("list"));
    // total counts every filtered entry, row only those on this page.
    reply.insert(QStringLiteral("total"), QString::number(all.size()));
    reply.insert(QStringLiteral("row"), QString::number(rows.size()));
    reply.insert(QStringLiteral("maxdenydate"), a.maxdenydate);
    reply.insert(QStringLiteral("info"), info);
    return reply;
}

QStringList OptOutCodes(const Account& a)
{
    QStringList codes;
    for (const OptOutEntry& e : a.optOut)
        codes.append(e.denycode);
    return codes;
}

bool HasOptOut(const Account& a, const QString& digits)
{
    return std::any_of(a.optOut.cbegin(), a.optOut.cend(), [&](const OptOutEntry& e) { return DigitsOnly(e.phone) == digits; });
}

// Adds one number; the new entry's code, or empty when the number is not taken.
QString AddOptOut(Account& a, const QString& phone)
{
    const QString digits = DigitsOnly(phone.trimmed());
    if (!IsValidPhone(digits) || HasOptOut(a, digits))
        return QString();
    // The entry stores the digit-only form, which HasOptOut and CountRecipients compare against.
    const OptOutEntry entry{NextCode(QStringLiteral("X"), OptOutCodes(a)), digits, Now()};
    a.optOut.append(entry);
    // Each added number moves maxdenydate to its time, so a client can see that the list changed.
    a.maxdenydate = entry.regdate;
    return entry.denycode;
}

QJsonObject OptOutAdd(Account& a, const RecordedRequest& request)
{
    // Both checks are made here first so the client gets a distinct refusal; AddOptOut repeats
    // them and then cannot fail.
    const QString digits = DigitsOnly(FieldValue(request, QStringLiteral("phone")).trimmed());
    if (!IsValidPhone(digits))
        return Refusal(400, QStringLiteral("잘못된 번호입니다."));
    if (HasOptOut(a, digits))
        return Refusal(409, QStringLiteral("이미 등록된 수신거부 번호입니다."));
    QJsonObject reply = Ok(QStringLiteral("add"), QStringLiteral("수신거부 번호를 추가 하였습니다."));
    reply.insert(QStringLiteral("denycode"), AddOptOut(a, digits));
    reply.insert(QStringLiteral("maxdenydate"), a.maxdenydate);
    return reply;
}

QJsonObject OptOutDelete(Account& a, const RecordedRequest& request)
{
    // Collects the values of fields named with the "denycode[" prefix; a request with none is a
    // bad request.
    const QStringList codes = FieldValuesWithPrefix(request, QStringLiteral("denycode["));
    if (codes.isEmpty())
        return BadRequest();
    QSet<QString> wanted;
    for (const QString& code : codes)
        wanted.insert(code.trimmed());
    const qsizetype before = a.optOut.size();
    // Codes not in the list are ignored; a request that removes nothing still succeeds.
    a.optOut.removeIf([&](const OptOutEntry& e) { return wanted.contains(e.denycode); });
    // maxdenydate only moves when at least one entry was removed.
    if (a.optOut.size() != before)
        a.maxdenydate = Now();
    QJsonObject reply = Ok(QStringLiteral("delete"), QStringLiteral("수신거부 번호를 삭제 하였습니다."));
    reply.insert(QStringLiteral("maxdenydate"), a.maxdenydate);
    return reply;
}

// The first cell of a line that reads as a number once "-" and blanks are gone.
QString NumberCell(const QString& line)
{
    // Cells are split on comma, semicolon or tab, so CSV, semicolon-separated and tab-separated
    // lines all work.
    static const QRegularExpression separators(QStringLiteral("[,;\\t]"));
    for (QString cell : line.split(separators)) {
        cell = DigitsOnly(cell.trimmed().remove(QLatin1Char('"')));
        // The first cell that is non-empty and all digits wins; a line whose cells are all text
        // gives an empty string, which AddOptOut rejects.
        if (!cell.isEmpty() && std::all_of(cell.cbegin(), cell.cend(), [](QChar c) { return c.isDigit(); }))
            return cell;
    }
    return QString();
}

// The spreadsheet upload: text or CSV files, one number a line; a line without any digit
// (a title row) is not an entry. Binary workbooks are not read by the stand-in.
QJsonObject OptOutExcel(Account& a, const RecordedRequest& request)
{
    const RecordedPart* file = FilePart(request, QStringLiteral("denyexcel"));
    if (!file)
        return BadRequest();
    // A NUL byte or a leading "PK", the start of a ZIP container such as a workbook, marks the
    // file as binary and refuses the whole upload.
    if (file->data.contains('\0') || file->data.startsWith("PK"))
        return Refusal(415, QStringLiteral("엑셀 파일을 읽을 수 없습니다. CSV 또는 텍스트 파일로 등록해 주세요."));
    int total = 0;
    int registered = 0;
    // Accepts Windows, old Mac and Unix line ends alike.
    for (const QString& line : QString::fromUtf8(file->data).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (!std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.isDigit(); }))
            continue;
        // total counts every line with a digit; registered counts only numbers actually added, so
        // invalid numbers, numbers already on the list and repeats inside the same file are in
        // total but not in row.
        ++total;
        if (!AddOptOut(a, NumberCell(line)).isEmpty())
            ++registered;
    }
    QJsonObject reply = Ok(QStringLiteral("excel"));
    reply.insert(QStringLiteral("total"), QString::number(total));
    reply.insert(QStringLiteral("row"), QString::number(registered));
    reply.insert(QStringLiteral("maxdenydate"), a.maxdenydate);
    return reply;
}

} // namespace

QJsonObject ServiceLists::Groups(ServiceContext& ctx, const RecordedRequest& request)
{
    QJsonObject refusal;
    Account* a = Authorize(ctx, request, true, refusal);
    if (!a)
        return refusal;
    if (FieldValue(request, QStringLiteral("mode")) != QLatin1String("list"))
        return BadRequest();
    const QString type = FieldValue(request, QStringLiteral("type"));
    // Type "1" lists the top groups (empty parentcode); type "2" lists the children of the given
    // groupcode and needs it. Any other type, or type "2" without a groupcode, is a bad request.
    const QString parent = type == QLatin1String("2") ? FieldValue(request, QStringLiteral("groupcode")) : QString();
    if (type != QLatin1String("1") && (type != QLatin1String("2") || parent.isEmpty()))
        return BadRequest();
    QJsonArray info;
    for (const Group& g : a->groups) {
        if (g.parentcode != parent)
            continue;
        // subcount counts the groups whose parent is this group.
        const auto subs = std::count_if(a->groups.cbegin(), a->groups.cend(), [&](const Group& x) { return x.parentcode == g.groupcode; });
        const auto users = std::count_if(a->contacts.cbegin(), a->contacts.cend(), [&](const Contact& c) {
            // A top group counts the contacts filed under it as parent; a subgroup counts those
            // filed under it as midcode.
            return parent.isEmpty() ? c.parentcode == g.groupcode : c.midcode == g.groupcode;
        });
        info.append(QJsonObject{
            {QStringLiteral("groupcode"), g.groupcode}, {QStringLiteral("groupname"), g.groupname},
            {QStringLiteral("subcount"), QString::number(subs)}, {QStringLiteral("parentcode"), g.parentcode},
            {QStringLiteral("usercount"), QString::number(users)},
        });
    }
    QJsonObject reply = Ok(QStringLiteral("list"));
    reply.insert(QStringLiteral("info"), info);
    return reply;
}

QJsonObject ServiceLists::Contacts(ServiceContext& ctx, const RecordedRequest& request)
{
    QJsonObject refusal;
    Account* a = Authorize(ctx, request, true, refusal);
    if (!a)
        return refusal;
    if (FieldValue(request, QStringLiteral("mode")) != QLatin1String("list"))
        return BadRequest();
    const bool byPhone = FieldValue(request, QStringLiteral("field")) == QLatin1String("phone");
    const QString keyword = FieldValue(request, QStringLiteral("keyword")).trimmed();
    const QString top = FieldValue(request, QStringLiteral("toptree"));
    const QString mid = FieldValue(request, QStringLiteral("midtree"));
    QList<Contact> rows;
    for (const Contact& c : a->contacts) {
        // A phone search compares digits only on both sides, so "1234-5678" finds "01012345678"; a
        // name search is a case-insensitive substring.
        const bool hit = byPhone ? Matches(DigitsOnly(c.phone), DigitsOnly(keyword)) : Matches(c.name, keyword);
        // An empty toptree or midtree does not filter; both given must both match.
        if (hit && (top.isEmpty() || c.parentcode == top) && (mid.isEmpty() || c.midcode == mid))
            rows.append(c);
    }
    QJsonArray info;
    for (const Contact& c : Page(rows, request)) {
        info.append(QJsonObject{
            {QStringLiteral("diarycode"), c.diarycode}, {QStringLiteral("parentcode"), c.parentcode},
            {QStringLiteral("midcode"), c.midcode},     {QStringLiteral("name"), c.name},
            {QStringLiteral("phone"), c.phone},         {QStringLiteral("regdate"), c.regdate},
            {QStringLiteral("memo1"), c.memo1},         {QStringLiteral("memo2"), c.memo2},
            {QStringLiteral("parentname"), GroupName(*a, c.parentcode)},
            {QStringLiteral("midname"), GroupName(*a, c.midcode)},
            {QStringLiteral("musercode"), c.musercode},
        });
    }
    QJsonObject reply = Ok(QStringLiteral("list"));
    // total counts all matching contacts before paging.
    reply.insert(QStringLiteral("total"), QString::number(rows.size()));
    reply.insert(QStringLiteral("info"), info);
    return reply;
}

QJsonObject ServiceLists::SavedMessages(ServiceContext& ctx, const RecordedRequest& request)
{
    QJsonObject refusal;
    Account* a = Authorize(ctx, request, true, refusal);
    if (!a)
        return refusal;
    const QString mode = FieldValue(request, QStringLiteral("mode"));
    const QString code = FieldValue(request, QStringLiteral("mymsgcode"));
    // Looked up before the mode dispatch; only edit and delete use it, and neither changes the
    // list before using it.
    const auto found = std::find_if(a->savedMessages.begin(), a->savedMessages.end(), [&](const SavedMessage& m) { return m.mymsgcode == code; });
    if (mode == QLatin1String("list")) {
        QJsonArray info;
        // Pages follow the stored order, which puts messages added here first.
        for (const SavedMessage& m : Page(a->savedMessages, request)) {
            info.append(QJsonObject{
                {QStringLiteral("mymsgcode"), m.mymsgcode}, {QStringLiteral("usercode"), a->usercode},
                {QStringLiteral("content"), m.content},     {QStringLiteral("regdate"), m.regdate},
                {QStringLiteral("title"), m.title},
            });
        }
        QJsonObject reply = Ok(mode);
        // total is the full count of saved messages; the list mode has no search.
        reply.insert(QStringLiteral("total"), QString::number(a->savedMessages.size()));
        reply.insert(QStringLiteral("info"), info);
        return reply;
    }
    if (mode == QLatin1String("add")) {
        QStringList used;
        for (const SavedMessage& m : a->savedMessages)
            used.append(m.mymsgcode);
        // The new code comes from the codes in use, so a deleted message's code can be given out
        // again.
        const SavedMessage m{NextCode(QStringLiteral("M"), used), FieldValue(request, QStringLiteral("title")),
                             FieldValue(request, QStringLiteral("msg")), Now()};
        a->savedMessages.prepend(m); // newest first
        QJsonObject reply = Ok(mode, QStringLiteral("저장되었습니다."));
        reply.insert(QStringLiteral("mymsgcode"), m.mymsgcode);
        return reply;
    }
    // Any mode other than list, add, edit and delete is a bad request, checked before the code
    // lookup.
    if (mode != QLatin1String("edit") && mode != QLatin1String("delete"))
        return BadRequest();
    // An absent or unknown mymsgcode gets 404 for both edit and delete.
    if (found == a->savedMessages.end())
        return Refusal(404, QStringLiteral("보관함에 없는 문자입니다."));
    if (mode == QLatin1String("delete")) {
        a->savedMessages.erase(found);
        return Ok(mode, QStringLiteral("삭제되었습니다."));
    }
    // Edit overwrites both fields; a field missing from the request becomes empty. The code and
    // regdate stay.
    found->content = FieldValue(request, QStringLiteral("msg"));
    found->title = FieldValue(request, QStringLiteral("title"));
    return Ok(mode, QStringLiteral("수정되었습니다."));
}

QJsonObject ServiceLists::AppMembers(ServiceContext& ctx, const RecordedRequest& request)
{
    QJsonObject refusal;
    Account* a = Authorize(ctx, request, true, refusal);
    if (!a)
        return refusal;
    if (FieldValue(request, QStringLiteral("mode")) != QLatin1String("list"))
        return BadRequest();
    const bool byMdn = FieldValue(request, QStringLiteral("field")) == QLatin1String("mdn");
    const QString keyword = FieldValue(request, QStringLiteral("keyword")).trimmed();
    QList<AppMember> rows;
    for (const AppMember& m : a->appMembers) {
        // As in Contacts, an mdn search matches digits only and a nickname search is a
        // case-insensitive substring.
        if (byMdn ? Matches(DigitsOnly(m.mdn), DigitsOnly(keyword)) : Matches(m.nickname, keyword))
            rows.append(m);
    }
    QJsonArray info;
    for (const AppMember& m : Page(rows, request)) {
        info.append(QJsonObject{
            {QStringLiteral("usercode"), m.usercode}, {QStringLiteral("nickname"), m.nickname},
            {QStringLiteral("mdn"), m.mdn},           {QStringLiteral("regdate"), m.regdate},
        });
    }
    QJsonObject reply = Ok(QStringLiteral("list"));
    reply.insert(QStringLiteral("total"), QString::number(rows.size()));
    reply.insert(QStringLiteral("info"), info);
    return reply;
}

QJsonObject ServiceLists::OptOut(ServiceContext& ctx, const RecordedRequest& request)
{
    QJsonObject refusal;
    // The spreadsheet upload is multipart and carries no session header.
    const bool multipart = !request.parts.isEmpty();
    Account* a = Authorize(ctx, request, !multipart, refusal);
    if (!a)
        return refusal;
    const QString mode = FieldValue(request, QStringLiteral("mode"));
    if (mode == QLatin1String("list"))
        return OptOutList(*a, request);
    if (mode == QLatin1String("maxdate")) {
        QJsonObject reply = Ok(mode);
        reply.insert(QStringLiteral("maxdenydate"), a->maxdenydate);
        return reply;
    }
    if (mode == QLatin1String("add"))
        return OptOutAdd(*a, request);
    if (mode == QLatin1String("delete"))
        return OptOutDelete(*a, request);
    // The excel mode is only served on a multipart request; without parts it falls through to
    // BadRequest.
    if (mode == QLatin1String("excel") && multipart)
        return OptOutExcel(*a, request);
    return BadRequest();
}

QJsonObject ServiceLists::SenderPhones(ServiceContext& ctx, const RecordedRequest& request)
{
    QJsonObject refusal;
    Account* a = Authorize(ctx, request, true, refusal);
    if (!a)
        return refusal;
    if (FieldValue(request, QStringLiteral("mode")) != QLatin1String("list"))
        return BadRequest();
    QJsonArray info;
    for (const SenderPhone& s : a->senderPhones) {
        // defaultphone is "Y" for each number flagged as default and "N" otherwise; the list keeps
        // the data file's order.
        info.append(QJsonObject{{QStringLiteral("phone"), s.phone},
                                {QStringLiteral("defaultphone"), s.isDefault ? QStringLiteral("Y") : QStringLiteral("N")}});
    }
    QJsonObject reply = Ok(QStringLiteral("list"));
    reply.insert(QStringLiteral("info"), info);
    return reply;
}

} // namespace devservice
