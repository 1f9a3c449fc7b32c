#include "XlsFuzzEntries.h"

#include "XlsReadLimits.h"
#include "XlsReader.h"

#include <QByteArrayView>
#include <QString>

namespace xls_fuzz
{

namespace
{

// Every read either fails with a message and an empty sheet, or gives a sheet whose rows fit
// its counts; anything else traps so that the fuzzer reports it.
void Check(bool ok, const XlsKit::XlsFirstSheet& sheet, const QString& error)
{
    using namespace XlsKit::ReadLimits;
    if (!ok) {
        if (error.isEmpty() || sheet.rowCount != 0 || sheet.HeldRows() != 0)
            __builtin_trap();
        return;
    }
    if (sheet.rowCount < 0 || sheet.rowCount > kMaxRows || sheet.columnCount < 0
        || sheet.columnCount > kMaxColumns || sheet.HeldRows() != sheet.rowCount)
        __builtin_trap();
    qsizetype units = 0;
    for (int r = 0; r < sheet.HeldRows(); ++r) {
        if (sheet.HeldCells(r) > sheet.columnCount)
            __builtin_trap();
        for (int c = 0; c < sheet.HeldCells(r); ++c)
            units += sheet.CellView(r, c).size();
    }
    // A few lines as the import makes them (all of them could be 65,536 x 255 tabs).
    for (int r = 0; r < sheet.rowCount && r < 16; ++r)
        units += sheet.Line(r).size();
    (void)units;
}

QByteArrayView View(const std::uint8_t* data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace

int ReadFile(const std::uint8_t* data, std::size_t size)
{
    XlsKit::XlsFirstSheet sheet;
    QString error;
    const bool ok = XlsKit::XlsReader::ReadBytes(View(data, size), &sheet, &error);
    Check(ok, sheet, error);
    // The password check reads the same bytes its own way.
    (void)XlsKit::XlsReader::IsPasswordProtectedBytes(View(data, size));
    return 0;
}

int ReadStream(const std::uint8_t* data, std::size_t size)
{
    XlsKit::XlsFirstSheet sheet;
    QString error;
    const bool ok = XlsKit::XlsReader::ReadWorkbookStream(View(data, size), &sheet, &error);
    Check(ok, sheet, error);
    return 0;
}

} // namespace xls_fuzz
