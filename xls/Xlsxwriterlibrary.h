#pragma once

#include <xlsxwriter.h>

#include <optional>

// libxlsxwriter, loaded at the first .xlsx export rather than with the program. Linked in, it
// and what it brings (OpenSSL's libcrypto, minizip) are mapped and relocated before main on
// every start, though a workbook is written as .xlsx only now and then. Its load takes a few
// milliseconds, which the export that needs it can afford.
namespace XlsxWriterLibrary {

// The functions the XLS kit calls, resolved from the one library, under their own names.
struct Api
{
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::format_set_num_format_index) format_set_num_format_index;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_write_blank) worksheet_write_blank;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::lxw_strerror) lxw_strerror;
};

// The library the program was built against, loaded at the first call, which other callers
// wait for; null when it cannot be loaded or lacks a function, and then for the whole run.
const Api* Get();

// The library of the given soname with every function bound, or nothing (logged) when it
// cannot be loaded or lacks one; a library that is used stays loaded to the end of the run.
// Get() loads through it once; tests name libraries that do not serve.
std::optional<Api> Load(const char* soname);

} // namespace XlsxWriterLibrary
