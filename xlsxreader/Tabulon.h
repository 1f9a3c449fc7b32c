#pragma once

/*
 * Tabulon, the XLSX reader library (libtabulon.so): its whole public face.
 *
 * A caller opens a workbook file and gets an opaque handle, asks the handle for its sheets,
 * a sheet for its rows ("records"), a row for its cell texts, and finally releases the handle.
 * The whole workbook is read by LoadXLSX_, and the file is closed again before it returns;
 * later calls never touch the file.
 *
 * Texts handed out are zero-terminated UTF-16 (char16_t). Sheet pointers, record pointers and
 * texts belong to the library and stay valid until UnloadXLSX_ of the handle they came from;
 * a caller copies every text it keeps. No function reports an error other than by its NULL or
 * 0 result (LoadXLSX_ also sets errno), and no exception leaves any of them.
 *
 * A sheet and a record are both lists: GetRecordCount_ and GetValueCount_ answer the element
 * count of whichever of the two they are given. The other getters answer NULL when given the
 * other kind of object.
 */

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

typedef struct TabulonWorkbook TabulonWorkbook; /* the handle of a loaded workbook */
typedef struct TabulonSheet TabulonSheet;       /* a sheet of a loaded workbook */
typedef struct TabulonRecord TabulonRecord;     /* a row of a sheet */

/* The library's fixed notice text (zero-terminated bytes in static storage). */
const char* GetCopyRight_(void);

/* Reads the workbook at `path` (native bytes, UTF-8 on this system). NULL for a NULL path,
 * a file that cannot be read, that is not a ZIP (or gzip) archive, or whose workbook or any
 * sheet cannot be read, and when the file is larger than the library's caps allow. On NULL,
 * errno tells which: EFBIG when reading it would pass one of the library's caps (what its
 * members inflate to, their ratio, rows, cells, texts, columns, sheets, members, nesting, the
 * size of one token), also for a file it cannot read whose archive declares a member past those
 * caps, and ENOMEM when memory ran out: a file that another reader should not be given either;
 * EILSEQ for a file whose form the library does not read; the error of opening
 * it for a file that cannot be opened (ENOENT, EACCES, ...); EINVAL for a NULL path. */
TabulonWorkbook* LoadXLSX_(const char* path);

/* Releases the handle and everything obtained through it. NULL is ignored. */
void UnloadXLSX_(TabulonWorkbook* workbook);

/* The number of sheets (0 for NULL), in the order of the workbook part. */
int GetSheetCount_(const TabulonWorkbook* workbook);

/* The sheet at `index` (0 <= index < count), else NULL. */
TabulonSheet* GetSheetByIndex_(const TabulonWorkbook* workbook, int index);

/* The sheet named exactly `name` (code unit by code unit); of two with the same name, the one
 * listed later. NULL when none, or for a NULL argument. */
TabulonSheet* GetSheetByName_(const TabulonWorkbook* workbook, const char16_t* name);

/* The sheet's name, or NULL. */
const char16_t* GetSheetName_(const TabulonSheet* sheet);

/* The number of rows of a sheet: the row elements present in the file (0 for NULL). */
int GetRecordCount_(const TabulonSheet* sheet);

/* The row at `index` (0 <= index < count), else NULL. */
TabulonRecord* GetRecordByIndex_(const TabulonSheet* sheet, int index);

/* The number of values of a row: one per column from A up to its last cell (0 for NULL). */
int GetValueCount_(const TabulonRecord* record);

/* The text of the value at `index` (0 <= index < count; empty for a skipped column), else NULL. */
const char16_t* GetValue_(const TabulonRecord* record, int index);

#ifdef __cplusplus
}
#endif
