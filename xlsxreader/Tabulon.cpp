// The exported interface: eleven plain C functions over the workbook reader. Everything else
// in the library is hidden (Tabulon.map, -fvisibility=hidden).

#include "xlsxreader/Tabulon.h"

#include "xlsxreader/Limits.h"
#include "xlsxreader/Workbook.h"

#include <cerrno>
#include <memory>
#include <new>

#define TABULON_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
// The handle given to the caller: it never holds an empty reference.
struct WorkBookHolder
{
    std::shared_ptr<xlsx::SWorkBook> book;
};

const WorkBookHolder* Holder(const TabulonWorkbook* handle)
{
    return reinterpret_cast<const WorkBookHolder*>(handle);
}

// Sheets and records cross the boundary as their common base, so the count serves both and
// each getter can tell whether it was given the kind it expects.
const xlsx::SList* List(const void* pointer) { return static_cast<const xlsx::SList*>(pointer); }

xlsx::SSheet* AsSheet(const TabulonSheet* pointer)
{
    const xlsx::SList* list = List(pointer);
    return list && list->ListKind() == xlsx::SList::Kind::Sheet
               ? const_cast<xlsx::SSheet*>(static_cast<const xlsx::SSheet*>(list))
               : nullptr;
}

const xlsx::SRecord* AsRecord(const TabulonRecord* pointer)
{
    const xlsx::SList* list = List(pointer);
    return list && list->ListKind() == xlsx::SList::Kind::Record
               ? static_cast<const xlsx::SRecord*>(list)
               : nullptr;
}

TabulonSheet* Export(const std::shared_ptr<xlsx::SSheet>& sheet)
{
    return reinterpret_cast<TabulonSheet*>(static_cast<xlsx::SList*>(sheet.get()));
}

int ElementCount(const void* pointer)
{
    const xlsx::SList* list = List(pointer);
    return list ? list->Count() : 0;
}

constexpr char kNotice[] = "Tabulon XLSX reader 1.0.0.1. Reads the cell texts of .xlsx workbooks.";

// errno for a load that gave NULL, from what the reader noted on the way.
int RefusalErrno(const tabulon_limits::RefusalNote& note)
{
    switch (note.why)
    {
    case tabulon_limits::Refusal::Bound:
        return EFBIG;
    case tabulon_limits::Refusal::Memory:
        return ENOMEM;
    case tabulon_limits::Refusal::Unreadable:
        return note.error ? note.error : EIO;
    case tabulon_limits::Refusal::None:
        break;
    }
    return EILSEQ;
}
} // namespace

TABULON_EXPORT const char* GetCopyRight_(void) { return kNotice; }

TABULON_EXPORT TabulonWorkbook* LoadXLSX_(const char* path)
{
    if (!path)
    {
        errno = EINVAL;
        return nullptr;
    }
    tabulon_limits::TakeRefusal(); // a note of an earlier load on this thread is not this one's
    try
    {
        auto holder = std::make_unique<WorkBookHolder>();
        holder->book = xlsx::OpenWorkbook(path);
        if (!holder->book)
        {
            errno = RefusalErrno(tabulon_limits::TakeRefusal());
            return nullptr;
        }
        return reinterpret_cast<TabulonWorkbook*>(holder.release());
    }
    catch (...)
    {
        errno = ENOMEM;
        return nullptr;
    }
}

TABULON_EXPORT void UnloadXLSX_(TabulonWorkbook* workbook)
{
    delete reinterpret_cast<WorkBookHolder*>(workbook);
}

TABULON_EXPORT int GetSheetCount_(const TabulonWorkbook* workbook)
{
    return workbook ? Holder(workbook)->book->GetSheetCount() : 0;
}

TABULON_EXPORT TabulonSheet* GetSheetByIndex_(const TabulonWorkbook* workbook, int index)
{
    return workbook ? Export(Holder(workbook)->book->GetSheetByIndex(static_cast<unsigned>(index)))
                    : nullptr;
}

TABULON_EXPORT TabulonSheet* GetSheetByName_(const TabulonWorkbook* workbook, const char16_t* name)
{
    return workbook && name ? Export(Holder(workbook)->book->GetSheetByName(name)) : nullptr;
}

TABULON_EXPORT const char16_t* GetSheetName_(const TabulonSheet* sheet)
{
    const xlsx::SSheet* s = AsSheet(sheet);
    return s ? s->GetName() : nullptr;
}

TABULON_EXPORT int GetRecordCount_(const TabulonSheet* sheet) { return ElementCount(sheet); }

TABULON_EXPORT TabulonRecord* GetRecordByIndex_(const TabulonSheet* sheet, int index)
{
    xlsx::SSheet* s = AsSheet(sheet);
    if (!s)
        return nullptr;
    const std::shared_ptr<xlsx::SRecord> record = s->GetRecordByIndex(static_cast<unsigned>(index));
    return reinterpret_cast<TabulonRecord*>(static_cast<xlsx::SList*>(record.get()));
}

TABULON_EXPORT int GetValueCount_(const TabulonRecord* record) { return ElementCount(record); }

TABULON_EXPORT const char16_t* GetValue_(const TabulonRecord* record, int index)
{
    const xlsx::SRecord* r = AsRecord(record);
    return r ? r->GetValue(static_cast<unsigned>(index)) : nullptr;
}
