// A stand-in for the XLSX reader library with one fixed workbook: any path loads a workbook
// of one sheet "StubSheet" holding one row with the value "stub". Built twice: with every
// export, and without GetSheetByName_ (STUB_WITHOUT_SHEET_BY_NAME) to show that a library
// lacking one export is refused.
#include "xlsxreader/Tabulon.h"

namespace {
int g_book, g_sheet, g_record;
const char16_t kSheetName[] = u"StubSheet";
const char16_t kValue[] = u"stub";
} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* GetCopyRight_(void) { return "stub"; }
__attribute__((visibility("default"))) TabulonWorkbook* LoadXLSX_(const char* path)
{
    return path ? reinterpret_cast<TabulonWorkbook*>(&g_book) : nullptr;
}
__attribute__((visibility("default"))) void UnloadXLSX_(TabulonWorkbook*) {}
__attribute__((visibility("default"))) int GetSheetCount_(const TabulonWorkbook* w) { return w ? 1 : 0; }
__attribute__((visibility("default"))) TabulonSheet* GetSheetByIndex_(const TabulonWorkbook* w, int i)
{
    return w && i == 0 ? reinterpret_cast<TabulonSheet*>(&g_sheet) : nullptr;
}
#ifndef STUB_WITHOUT_SHEET_BY_NAME
__attribute__((visibility("default"))) TabulonSheet* GetSheetByName_(const TabulonWorkbook*, const char16_t*)
{
    return reinterpret_cast<TabulonSheet*>(&g_sheet);
}
#endif
__attribute__((visibility("default"))) const char16_t* GetSheetName_(const TabulonSheet* s) { return s ? kSheetName : nullptr; }
__attribute__((visibility("default"))) int GetRecordCount_(const TabulonSheet* s) { return s ? 1 : 0; }
__attribute__((visibility("default"))) TabulonRecord* GetRecordByIndex_(const TabulonSheet* s, int i)
{
    return s && i == 0 ? reinterpret_cast<TabulonRecord*>(&g_record) : nullptr;
}
__attribute__((visibility("default"))) int GetValueCount_(const TabulonRecord* r) { return r ? 1 : 0; }
__attribute__((visibility("default"))) const char16_t* GetValue_(const TabulonRecord* r, int i)
{
    return r && i == 0 ? kValue : nullptr;
}
}
