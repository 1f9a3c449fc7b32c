/*
 * Opens libxlsxwriter at run time and binds each function the kit calls into an Api table. Load
 * returns the table or nothing, and logs why it failed. Get keeps one Load result in a
 * function-local static, so the library is opened at most once, concurrent first callers wait for
 * it, and a failure lasts for the whole run.
 */
#include "xls/Xlsxwriterlibrary.h"

#include "platform/CodeSite.h"
#include "platform/Runtimelibrary.h"

#include <dlfcn.h>

namespace XlsxWriterLibrary {

namespace {

// The soname of the library the program was built against (Debian's libxlsxwriter4).
constexpr const char* kLibraryName = "libxlsxwriter.so.4";

using RuntimeLibrary::Bind;

// All functions or none: a library that lacks one is not used at all.
bool BindAll(void* library, Api& api)
{
    // The && chain stops at the first name that cannot be bound.
    return Bind(library, "workbook_new_opt", api.workbook_new_opt)
           && Bind(library, "workbook_add_worksheet", api.workbook_add_worksheet)
           && Bind(library, "workbook_add_format", api.workbook_add_format)
           && Bind(library, "workbook_close", api.workbook_close)
           && Bind(library, "format_set_num_format", api.format_set_num_format)
           && Bind(library, "format_set_num_format_index", api.format_set_num_format_index)
           && Bind(library, "worksheet_set_column", api.worksheet_set_column)
           && Bind(library, "worksheet_write_blank", api.worksheet_write_blank)
           && Bind(library, "worksheet_write_string", api.worksheet_write_string)
           && Bind(library, "lxw_strerror", api.lxw_strerror);
}

} // namespace

std::optional<Api> Load(const char* soname)
{
    // RTLD_NOW resolves every symbol at open, so a library with unmet dependencies fails here and
    // not at the first call. RTLD_LOCAL keeps its symbols out of the global namespace.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        CodeSite::SendError(QStringLiteral("libxlsxwriter could not be loaded: ") + QString::fromLocal8Bit(dlerror()));
        return std::nullopt;
    }
    // Value-initialised, so every pointer starts as null.
    Api api{};
    if (!BindAll(library, api)) {
        CodeSite::SendError(QStringLiteral("libxlsxwriter lacks a function the program calls: ")
                            + QString::fromLatin1(soname));
        // The handle is closed only on failure; a library in use is never closed, so the bound
        // pointers stay valid.
        dlclose(library);
        return std::nullopt;
    }
    return api;
}

const Api* Get()
{
    static const std::optional<Api> api = Load(kLibraryName);
    return api ? &*api : nullptr;
}

} // namespace XlsxWriterLibrary
