#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The workbook exports of the address book and of the opt-out list: one sheet, a title row and
// one row per listed entry numbered from 1, every cell text. Excel writes it when it can be
// driven (sheet named after the list); else the XLS kit (an Excel 97-2003 workbook whose one
// sheet is "Sheet1", or real OOXML for an ".xlsx" name). listRows: the sub-items of each list
// row (the list view's columns from 1 on). False when nothing could be written; error then
// tells why (for the log: the user reads Korean only).
namespace WorkbookExport {

// Name, contact number, memo 1 and memo 2 (sub-items 2 to 5; the group is not written).
bool AddressBook(const QList<QStringList>& listRows, const QString& fileName, QString* error);
// The opt-out number and its registration date (sub-items 1 and 2).
bool DenyList(const QList<QStringList>& listRows, const QString& fileName, QString* error);

} // namespace WorkbookExport
