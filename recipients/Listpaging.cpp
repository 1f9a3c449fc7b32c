/*
 * Page arithmetic and selector texts for the paged lists; the functions share no state, so a
 * selector refill calls PageCount, then PageItems, then RestoredIndex.
 */
#include "recipients/Listpaging.h"

#include "service/Moneycalculator.h"

#include <algorithm>

namespace ListPaging {

int PageCount(int total, int pageSize)
{
    if (total <= 0 || pageSize <= 0)
        return 0;
    // For example, 41 rows by 20 give 2 full pages and 1 more for the remainder of 1, so 3 pages.
    return total / pageSize + (total % pageSize != 0 ? 1 : 0);
}

QStringList PageItems(int pages)
{
    QStringList items;
    items.reserve(std::max(pages, 0));
    for (int page = 1; page <= pages; ++page)
        items.append(QString::number(page) + QStringLiteral("페이지"));
    return items;
}

int RestoredIndex(int remembered, int items)
{
    if (items <= 0 || remembered < 0)
        return -1;
    // A list that shrank by several pages still shows a page: its last one.
    return std::min(remembered, items - 1);
}

int RowNumber(int pageIndex, int pageSize, int position)
{
    // A negative index (nothing selected) counts as the first page; with page 1, size 20 and
    // position 4 the row is 25.
    return std::max(pageIndex, 0) * pageSize + position + 1;
}

QString FormatCount(int count)
{
    return MoneyCalculator::FormatAmount(count);
}

} // namespace ListPaging
