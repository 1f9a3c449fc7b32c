#include "service/Responsegetdenylist.h"

#include "platform/CodeSite.h"
#include "service/Jsonfields.h"

#include <QJsonArray>

#include <algorithm>
#include <cstring>

using namespace JsonFields;

ResponseGetDenyList::ResponseGetDenyList()
    : IParse(QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."))
{
}

void ResponseGetDenyList::ClearList()
{
    rows.clear();
    m_packed = {};
    phones.clear();
}

void ResponseGetDenyList::SetPhones(QStringList sortedPhones)
{
    m_packed = {};
    phones = std::move(sortedPhones);
}

void ResponseGetDenyList::RemovePhoneAt(int index)
{
    m_packed = {};
    phones.removeAt(index);
}

const PackedPhones& ResponseGetDenyList::Packed() const
{
    // Changed behind this object's back (the list is public), phones no longer shares the
    // copy's memory.
    const bool current = m_packed.made && m_packed.source.constData() == phones.constData() &&
                         m_packed.source.size() == phones.size();
    if (!current) {
        m_packed.source = phones;
        m_packed.numbers = PackedPhones(phones);
        m_packed.made = true;
    }
    return m_packed.numbers;
}

bool ResponseGetDenyList::ContainsPhone(const QString& phone) const
{
    // A text equal to digits is those digits: nothing else folds to a digit.
    if (const std::optional<quint64> key = PackedPhones::Key(phone))
        return Packed().Contains(*key);
    return IndexOfPhone(phone) >= 0;
}

namespace {

// An ASCII character that case folding leaves as it is: anything but a letter.
bool IsCaselessAscii(char16_t c)
{
    return c < 0x80 && !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
}

} // namespace

int ResponseGetDenyList::ComparePhone(const QString& a, const QString& b)
{
    // Case-insensitive and independent of the process locale, so the saved cache and its
    // search agree on every machine. Opt-out numbers are digits, which case folding leaves
    // alone: up to the first difference between two such characters a plain comparison
    // gives the same answer, without folding every character of both texts.
    const qsizetype common = std::min(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    qsizetype i = 0;
    while (i + 4 <= common && std::memcmp(x + i, y + i, 4 * sizeof(QChar)) == 0)
        i += 4;
    for (; i < common; ++i) {
        const char16_t p = x[i].unicode();
        const char16_t q = y[i].unicode();
        if (p == q)
            continue;
        if (IsCaselessAscii(p) && IsCaselessAscii(q))
            return p < q ? -1 : 1;
        return QString::compare(a, b, Qt::CaseInsensitive);
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void ResponseGetDenyList::SortPhones()
{
    const auto less = [](const QString& x, const QString& y) { return ComparePhone(x, y) < 0; };
    if (!std::is_sorted(phones.cbegin(), phones.cend(), less))
        std::stable_sort(phones.begin(), phones.end(), less);
    const auto end = std::unique(phones.begin(), phones.end(),
                                 [](const QString& x, const QString& y) { return ComparePhone(x, y) == 0; });
    phones.erase(end, phones.end());
}

bool ResponseGetDenyList::AddPhone(const QString& phone)
{
    m_packed = {};
    const auto it = std::lower_bound(phones.begin(), phones.end(), phone,
        [](const QString& x, const QString& y) { return ComparePhone(x, y) < 0; });
    if (it != phones.end() && ComparePhone(*it, phone) == 0)
        return false;
    phones.insert(it, phone);
    return true;
}

int ResponseGetDenyList::IndexOfPhone(const QString& phone) const
{
    const auto it = std::lower_bound(phones.cbegin(), phones.cend(), phone,
        [](const QString& x, const QString& y) { return ComparePhone(x, y) < 0; });
    if (it == phones.cend() || ComparePhone(*it, phone) != 0)
        return -1;
    return static_cast<int>(it - phones.cbegin());
}

void ResponseGetDenyList::parseJson(std::unique_ptr<QJsonObject> json)
{
    CodeSiteMethod guard("ResponseGetDenyList::parseJson");
    ParseGuarded("ResponseGetDenyList::parseJson", json, [&](const QJsonObject& reply) {
        if (Has(reply, "msg"))
            msg = Text(reply, "msg");
        if (Has(reply, "code"))
            code = Int(reply, "code");
        if (Has(reply, "total"))
            total = Int(reply, "total");
        if (Has(reply, "row"))
            row = Int(reply, "row");
        if (Has(reply, "denycode"))
            denycode = Ansi(reply, "denycode");
        if (code != 200)
            return;
        mode = Ansi(reply, "mode");
        if (Has(reply, "maxdenydate"))
            maxdenydate = Ansi(reply, "maxdenydate");
        if (!Has(reply, "info"))
            return;
        const QJsonArray info = Array(reply, "info");
        m_packed = {};
        rows.reserve(rows.size() + info.size());
        phones.reserve(phones.size() + info.size());
        for (const QJsonValue& v : info) {
            const QJsonObject e = v.toObject();
            ResAddressData r;
            r.diarycode = Ansi(e, "denycode");
            r.phone = Ansi(e, "phone");
            r.regdate = Ansi(e, "regdate");
            phones.append(r.phone);
            rows.append(std::move(r));
        }
        // Sorted once at the end: inserting each number in its place would move the whole
        // tail of a list of hundreds of thousands for every number that arrives out of order.
        SortPhones();
    });
}
