#pragma once

#include <QString>
#include <QStringList>

// The arithmetic and texts of the paged service lists (the address book by 20, the opt-out
// list by 500): the page selector holds one entry per page, "1페이지", "2페이지", ...; listed
// rows are numbered on from the pages before.
namespace ListPaging {

// total / pageSize, plus one for a remainder; 0 for a total of 0 or less.
int PageCount(int total, int pageSize);
// "1페이지" ... "<pages>페이지".
QStringList PageItems(int pages);
// The entry to select again after the selector was refilled with `items` entries: the
// remembered one, or the last one when it no longer exists; -1 when none was selected or
// there is none.
int RestoredIndex(int remembered, int items);
// The number of the row at `position` (from 0) of the page at `pageIndex` (from 0).
int RowNumber(int pageIndex, int pageSize, int position);
// "#,##0": thousands separated by "," whatever the locale.
QString FormatCount(int count);

} // namespace ListPaging
