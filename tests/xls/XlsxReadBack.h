#pragma once

// Reads an .xlsx file back for the tests, independently of the writer: the ZIP members through
// zlib, then the workbook's sheet name, the shared strings and the first sheet's cells with the
// number format of each.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The members of a ZIP archive by name; empty when the archive cannot be read.
QHash<QString, QByteArray> ReadZipMembers(const QByteArray& archive);

struct XlsxCell
{
    QString type;      // the t attribute: "s" for a shared string
    int formatId = -1; // numFmtId of the cell's style
};

struct XlsxSheet
{
    QString error;
    QStringList sheetNames;
    QList<QStringList> rows; // texts of the first sheet; empty and missing cells are null
    QHash<QString, XlsxCell> cells; // by reference ("A1")
    int formulas = 0;
};

XlsxSheet ReadXlsx(const QString& path);
