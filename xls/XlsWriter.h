#pragma once

// Our own Excel 97-2003 (.xls) writer: one sheet of text cells as a BIFF8 workbook stream inside
// an OLE2 compound file. The cells are LABELSST records pointing into one shared string table
// (split over CONTINUE records as BIFF8 requires); empty texts are BLANK cells that keep their
// number format. A BIFF8 sheet has at most 65,536 rows and 256 columns; a larger sheet is
// refused, never cut short.

#include "xls/XlsSheet.h"

#include <QByteArray>
#include <QString>

namespace XlsKit
{

class XlsWriter
{
public:
    // The BIFF8 record stream ("Workbook" stream) of `sheet`, without the compound file around
    // it. Empty with a message in `error` when the sheet does not fit BIFF8.
    static QByteArray BuildWorkbookStream(const Sheet& sheet, QString* error);

    // The whole .xls file.
    static QByteArray BuildFile(const Sheet& sheet, QString* error);

    // Writes the .xls file to `path` through a temporary file in the same folder that replaces
    // `path` only once it is complete; on failure nothing at `path` changes.
    static bool Write(const QString& path, const Sheet& sheet, QString* error);

    // The same for any bytes: how every file of the kit reaches its place.
    static bool SaveWhole(const QString& path, const QByteArray& bytes, QString* error);
};

} // namespace XlsKit
