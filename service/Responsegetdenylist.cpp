#include "Responsegetdenylist.h"

#include "CodeSite.h"
#include "Jsonfields.h"

#include <QJsonArray>

#include <algorithm>

using namespace JsonFields;

ResponseGetDenyList::ResponseGetDenyList()
    : IParse(QStringLiteral("네트워크 오류입니다.\n네트워크 환경을 확인해주세요."))
{
}

void ResponseGetDenyList::ClearList()
{
    rows.clear();
    phones.clear();
}

int ResponseGetDenyList::ComparePhone(const QString& a, const QString& b)
{
    // Case-insensitive and independent of the process locale, so the saved cache and its
    // search agree on every machine.
    return QString::compare(a, b, Qt::CaseInsensitive);
}

bool ResponseGetDenyList::AddPhone(const QString& phone)
{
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
        for (const QJsonValue& v : Array(reply, "info")) {
            const QJsonObject e = v.toObject();
            ResAddressData r;
            r.diarycode = Ansi(e, "denycode");
            r.phone = Ansi(e, "phone");
            r.regdate = Ansi(e, "regdate");
            rows.append(r);
            AddPhone(r.phone);
        }
    });
}
