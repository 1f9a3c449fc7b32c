#pragma once

#include "xlsxreader/Tabulon.h"

#include <QString>

#include <memory>

// The XLSX reader library, loaded at run time on the first call of any wrapper below: by
// absolute path, libtabulon.so in the program's folder, with all ten exports the program
// binds or none. A failed load is logged and tried again on the next call; once bound the
// library stays loaded for the rest of the run. Without the library every wrapper answers
// 0 or null. UI thread only.
namespace tabulon {

// error, when given, gets the library's errno of a load that gave null (see LoadXLSX_), or
// ENOSYS without the library, and 0 when the workbook loaded.
TabulonWorkbook* LoadXLSX(const QString& path, int* error = nullptr);
// True for a load error that says the library refused the file for what reading it would
// take (one of its caps passed, or memory exhausted), not for its form: a file that no other
// reader may be given either.
bool IsRefusedForItsSize(int error);
void UnloadXLSX(TabulonWorkbook* workbook);
int GetSheetCount(const TabulonWorkbook* workbook);
TabulonSheet* GetSheetByIndex(const TabulonWorkbook* workbook, int index);
const char16_t* GetSheetName(const TabulonSheet* sheet);
int GetRecordCount(const TabulonSheet* sheet);
TabulonRecord* GetRecordByIndex(const TabulonSheet* sheet, int index);
int GetValueCount(const TabulonRecord* record);
const char16_t* GetValue(const TabulonRecord* record, int index);

// A library text copied into a QString (empty for null).
QString ToQString(const char16_t* text);

// True when the library is bound (binding it now when it is not).
bool IsXlsxReaderBound();
// The file the library is loaded from.
QString XlsxReaderPath();

// Tests point the binding at another file, and start again from an unbound table (the
// library bound so far is unloaded).
void SetXlsxReaderPathForTests(const QString& path);
void ResetXlsxReaderForTests();

// Owns one loaded workbook; the destructor unloads it.
class CWorkBook
{
public:
    // The workbook at path, or null when the library is missing or cannot read the file;
    // error as LoadXLSX gives it.
    static std::unique_ptr<CWorkBook> Open(const QString& path, int* error = nullptr);
    ~CWorkBook();
    CWorkBook(const CWorkBook&) = delete;
    CWorkBook& operator=(const CWorkBook&) = delete;

    TabulonWorkbook* Handle() const { return m_handle; }

private:
    CWorkBook() = default;
    TabulonWorkbook* m_handle = nullptr;
};

} // namespace tabulon
