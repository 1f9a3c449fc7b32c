#pragma once

// The .xlsx (Office Open XML) side of the XLS kit, written through libxlsxwriter (loaded at the
// first export, xls/Xlsxwriterlibrary.h): one sheet of text cells with the given name and
// number formats. libxlsxwriter builds the package in a private temporary folder; the finished
// file then replaces the target in one rename.

#include "xls/XlsSheet.h"

#include <QString>

namespace XlsxWriterLibrary {
struct Api;
}

namespace XlsKit
{

class XlsxKit
{
public:
    // Writes `sheet` to `path` as an .xlsx workbook; on failure nothing at `path` changes and
    // `error` (when given) says why.
    static bool Write(const QString& path, const Sheet& sheet, QString* error);
    // The same through `library`; null, a library that could not be loaded, fails the export.
    static bool Write(const QString& path, const Sheet& sheet, const XlsxWriterLibrary::Api* library, QString* error);
};

} // namespace XlsKit
