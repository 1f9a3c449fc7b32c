/*
 * Loads the XLSX reader library with dlopen on first use and calls its exports through one
 * process-wide table of function pointers. Every wrapper goes through Bound, which tries the
 * binding again whenever the module is still null, so a failed load is retried on the next call
 * and a success is kept until ResetXlsxReaderForTests. A wrapper whose pointer is null answers 0
 * or null instead of calling. CWorkBook ties one loaded workbook to UnloadXLSX through its
 * destructor.
 */
#include "recipients/Tabulonbinding.h"

#include "platform/CodeSite.h"
#include "platform/Runtimelibrary.h"
#include "service/Systemutil.h"

#include <QFile>

#include <cerrno>

#include <dlfcn.h>

namespace tabulon {
namespace {

// The library's module handle and the exports the program calls through. Either all of it
// is set or all of it is null.
struct CHandle
{
    void* module = nullptr;
    decltype(&::LoadXLSX_) LoadXLSX_ = nullptr;
    decltype(&::UnloadXLSX_) UnloadXLSX_ = nullptr;
    decltype(&::GetSheetCount_) GetSheetCount_ = nullptr;
    decltype(&::GetSheetByIndex_) GetSheetByIndex_ = nullptr;
    decltype(&::GetSheetByName_) GetSheetByName_ = nullptr;
    decltype(&::GetSheetName_) GetSheetName_ = nullptr;
    decltype(&::GetRecordCount_) GetRecordCount_ = nullptr;
    decltype(&::GetRecordByIndex_) GetRecordByIndex_ = nullptr;
    decltype(&::GetValueCount_) GetValueCount_ = nullptr;
    decltype(&::GetValue_) GetValue_ = nullptr;
};

QString g_pathForTests;

CHandle* GetHandle()
{
    static CHandle handle; // never freed: a bound library stays loaded until the process ends
    return &handle;
}

using RuntimeLibrary::Bind;

void BindXlsxReader(CHandle* table)
{
    if (table->module)
        return;
    // QFile::encodeName gives the path in the file system's own encoding, which dlopen takes.
    const QByteArray path = QFile::encodeName(XlsxReaderPath());
    // An absolute path: the library search order never decides which file is loaded.
    void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        // dlerror is read right after the failed dlopen, before another dl call can replace its
        // message; GetLastErrorText stands in when it gives none.
        const char* reason = dlerror();
        CodeSite::SendError(QStringLiteral("Failed load libray "));
        CodeSite::SendError(reason ? QString::fromLocal8Bit(reason) : GetLastErrorText());
        return;
    }
    // The exports are bound into a local table and copied over only when all succeed, so the
    // shared table is never left half set; the && chain stops at the first export that fails to
    // bind.
    CHandle bound;
    bound.module = module;
    const bool all = Bind(module, "LoadXLSX_", bound.LoadXLSX_)
                     && Bind(module, "UnloadXLSX_", bound.UnloadXLSX_)
                     && Bind(module, "GetSheetCount_", bound.GetSheetCount_)
                     && Bind(module, "GetSheetByIndex_", bound.GetSheetByIndex_)
                     && Bind(module, "GetSheetByName_", bound.GetSheetByName_)
                     && Bind(module, "GetSheetName_", bound.GetSheetName_)
                     && Bind(module, "GetRecordCount_", bound.GetRecordCount_)
                     && Bind(module, "GetRecordByIndex_", bound.GetRecordByIndex_)
                     && Bind(module, "GetValueCount_", bound.GetValueCount_)
                     && Bind(module, "GetValue_", bound.GetValue_);
    if (!all)
    {
        dlclose(module);
        return; // the table stays empty; the next call tries again
    }
    *table = bound;
}

CHandle* Bound()
{
    CHandle* table = GetHandle();
    BindXlsxReader(table);
    return table;
}

} // namespace

QString XlsxReaderPath()
{
    return g_pathForTests.isEmpty() ? GetProgramFolder() + QStringLiteral("libtabulon.so") : g_pathForTests;
}

void SetXlsxReaderPathForTests(const QString& path) { g_pathForTests = path; }

void ResetXlsxReaderForTests()
{
    CHandle* table = GetHandle();
    // A table never bound has a null module and is only cleared.
    if (table->module)
        dlclose(table->module);
    *table = CHandle{};
}

bool IsXlsxReaderBound() { return Bound()->module != nullptr; }

TabulonWorkbook* LoadXLSX(const QString& path, int* error)
{
    CodeSite::SendNote(QStringLiteral("LoadXLSX::filename = ") + path);
    CHandle* t = Bound();
    const QByteArray native = QFile::encodeName(path);
    TabulonWorkbook* book = t->LoadXLSX_ ? t->LoadXLSX_(native.constData()) : nullptr;
    // errno is read right after the library's call, so it is the load's own reason; with no
    // LoadXLSX_ bound the reason is ENOSYS. Example: a bound library that returns null with errno
    // EFBIG gives EFBIG, which IsRefusedForItsSize then reports with a warning.
    const int why = book ? 0 : t->LoadXLSX_ ? errno : ENOSYS;
    if (error)
        *error = why;
    if (IsRefusedForItsSize(why))
        CodeSite::SendWarning(QStringLiteral("LoadXLSX refused the file for its size: ") + path);
    return book;
}

bool IsRefusedForItsSize(int error) { return error == EFBIG || error == ENOMEM; }

void UnloadXLSX(TabulonWorkbook* workbook)
{
    CHandle* t = Bound();
    if (t->UnloadXLSX_)
        t->UnloadXLSX_(workbook);
}

int GetSheetCount(const TabulonWorkbook* workbook)
{
    CHandle* t = Bound();
    return t->GetSheetCount_ ? t->GetSheetCount_(workbook) : 0;
}

TabulonSheet* GetSheetByIndex(const TabulonWorkbook* workbook, int index)
{
    CHandle* t = Bound();
    return t->GetSheetByIndex_ ? t->GetSheetByIndex_(workbook, index) : nullptr;
}

const char16_t* GetSheetName(const TabulonSheet* sheet)
{
    CHandle* t = Bound();
    return t->GetSheetName_ ? t->GetSheetName_(sheet) : nullptr;
}

int GetRecordCount(const TabulonSheet* sheet)
{
    CHandle* t = Bound();
    return t->GetRecordCount_ ? t->GetRecordCount_(sheet) : 0;
}

TabulonRecord* GetRecordByIndex(const TabulonSheet* sheet, int index)
{
    CHandle* t = Bound();
    return t->GetRecordByIndex_ ? t->GetRecordByIndex_(sheet, index) : nullptr;
}

int GetValueCount(const TabulonRecord* record)
{
    CHandle* t = Bound();
    return t->GetValueCount_ ? t->GetValueCount_(record) : 0;
}

const char16_t* GetValue(const TabulonRecord* record, int index)
{
    CHandle* t = Bound();
    return t->GetValue_ ? t->GetValue_(record, index) : nullptr;
}

QString ToQString(const char16_t* text)
{
    // QString::fromUtf16 reads up to the terminating zero; null gives an empty QString.
    return text ? QString::fromUtf16(text) : QString();
}

std::unique_ptr<CWorkBook> CWorkBook::Open(const QString& path, int* error)
{
    // The constructor is private, so the object is made with new and handed to the unique_ptr at
    // once.
    std::unique_ptr<CWorkBook> book(new CWorkBook);
    book->m_handle = LoadXLSX(path, error);
    // A load that gave null drops the new object, whose destructor skips UnloadXLSX for the null
    // handle; error already holds the reason.
    if (!book->m_handle)
        return nullptr;
    return book;
}

CWorkBook::~CWorkBook()
{
    if (m_handle)
        UnloadXLSX(m_handle);
}

} // namespace tabulon
