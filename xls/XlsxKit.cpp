/*
 * Writes an .xlsx file through the libxlsxwriter functions in an Api table. Write checks the sheet
 * against the .xlsx limits and refuses a missing library. It then builds the package inside a
 * QTemporaryDir with WritePackage, which sets column widths and writes every cell with a cached
 * format. CopyIntoPlace reads the finished package back and replaces the target through
 * XlsWriter::SaveWhole. The temporary folder and the package in it are removed when `work` goes
 * out of scope.
 */
#include "xls/XlsxKit.h"

#include "xls/XlsWriter.h"
#include "xls/Xlsxwriterlibrary.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>

namespace XlsKit
{

namespace
{

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// One libxlsxwriter format per number format code; the workbook owns them.
class FormatCache
{
public:
    // The cached format pointers belong to the workbook and are valid only until workbook_close,
    // so a cache must not outlive its workbook.
    FormatCache(const XlsxWriterLibrary::Api& lxw, lxw_workbook* workbook) : lxw_(lxw), workbook_(workbook) {}
    lxw_format* For(const QString& code)
    {
        auto found = formats_.constFind(code);
        if (found != formats_.constEnd())
            return *found;
        // A null result is cached as well, and that null is then passed with every cell of this
        // code.
        lxw_format* format = lxw_.workbook_add_format(workbook_);
        // Built-in formats go by index so that "@" is Excel's own text format, not a custom copy.
        const int builtIn = BuiltInFormatIndex(code);
        if (format && builtIn >= 0)
            lxw_.format_set_num_format_index(format, uint8_t(builtIn));
        else if (format)
            lxw_.format_set_num_format(format, code.toUtf8().constData());
        formats_.insert(code, format);
        return format;
    }

private:
    const XlsxWriterLibrary::Api& lxw_;
    lxw_workbook* workbook_;
    QHash<QString, lxw_format*> formats_;
};

lxw_error WriteCells(const XlsxWriterLibrary::Api& lxw, lxw_workbook* workbook, lxw_worksheet* worksheet,
                     const Sheet& sheet)
{
    FormatCache formats(lxw, workbook);
    // Unlike the .xls writer, no column cap is applied here; the check against the .xlsx limits
    // comes first.
    for (int c = 0; c < sheet.columnWidths.size(); ++c) {
        const double width = sheet.columnWidths.at(c);
        if (width > 0)
            lxw.worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), std::min(width, 255.0), nullptr);
    }
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QStringList& row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            lxw_format* format = formats.For(sheet.FormatAt(r, c));
            const lxw_error result =
                row.at(c).isEmpty()
                    ? lxw.worksheet_write_blank(worksheet, lxw_row_t(r), lxw_col_t(c), format)
                    : lxw.worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c),
                                                 row.at(c).toUtf8().constData(), format);
            // The first cell that fails stops the writing, and its error is returned.
            if (result != LXW_NO_ERROR)
                return result;
        }
    }
    return LXW_NO_ERROR;
}

// libxlsxwriter writes to a path of its own choosing only at close; the package is made in a
// private folder so that no partial file ever appears beside the user's files.
bool WritePackage(const XlsxWriterLibrary::Api& lxw, const QString& packagePath, const QString& tempFolder,
                  const Sheet& sheet, QString* error)
{
    QByteArray folder = QFile::encodeName(tempFolder);
    lxw_workbook_options options{};
    // `tmpdir` points into `folder`, which must stay alive until workbook_close has run, because
    // the package is written at close.
    options.tmpdir = folder.data();
    lxw_workbook* workbook = lxw.workbook_new_opt(QFile::encodeName(packagePath).constData(), &options);
    if (!workbook)
        return Fail(error, QStringLiteral("Cannot start an .xlsx workbook"));
    lxw_worksheet* worksheet = lxw.workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
    // A worksheet that could not be added is reported as a memory failure, but the workbook is
    // still closed.
    lxw_error result = worksheet ? WriteCells(lxw, workbook, worksheet, sheet) : LXW_ERROR_MEMORY_MALLOC_FAILED;
    const lxw_error closed = lxw.workbook_close(workbook); // frees the workbook in every case
    // An error from the cells wins over one from closing.
    if (result == LXW_NO_ERROR)
        result = closed;
    if (result != LXW_NO_ERROR)
        return Fail(error, QStringLiteral("Cannot write the .xlsx workbook: %1")
                               .arg(QString::fromUtf8(lxw.lxw_strerror(result))));
    return true;
}

// The whole package is read into memory so that SaveWhole can replace `path` in one commit.
bool CopyIntoPlace(const QString& from, const QString& path, QString* error)
{
    QFile package(from);
    if (!package.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("Cannot read the written workbook back"));
    return XlsWriter::SaveWhole(path, package.readAll(), error);
}

} // namespace

bool XlsxKit::Write(const QString& path, const Sheet& sheet, QString* error)
{
    // Get() loads the library on first use; a null result is handled by the overload.
    return Write(path, sheet, XlsxWriterLibrary::Get(), error);
}

bool XlsxKit::Write(const QString& path, const Sheet& sheet, const XlsxWriterLibrary::Api* library, QString* error)
{
    if (!CheckSheet(sheet, kXlsxLimits, error))
        return false;
    if (!library)
        return Fail(error, QStringLiteral("The .xlsx writer library (libxlsxwriter) could not be loaded"));
    // The folder and everything in it are removed automatically when `work` is destroyed, on every
    // return path.
    QTemporaryDir work;
    if (!work.isValid())
        return Fail(error, QStringLiteral("Cannot make a temporary folder: %1").arg(work.errorString()));
    const QString package = work.filePath(QStringLiteral("workbook.xlsx"));
    // The target is touched only when the package was written in full.
    return WritePackage(*library, package, work.path(), sheet, error) && CopyIntoPlace(package, path, error);
}

} // namespace XlsKit
