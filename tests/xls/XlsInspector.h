#pragma once

// An independent reader of what the XLS kit writes, for the tests: the compound file's layout and
// streams, and the BIFF8 records of the workbook stream down to each cell's number format.
// It is strict where Excel is strict (string headers never split, record size limit), so a test
// sees a fault that a lenient reader would let through.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct CompoundFileInfo
{
    QString error; // empty when the file could be walked
    quint16 majorVersion = 0;
    quint16 sectorShift = 0;
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    QStringList entryNames; // directory entries in use, in directory order
    QHash<QString, QByteArray> streams;
};

CompoundFileInfo ReadCompoundFile(const QByteArray& file);

struct BiffCell
{
    int row = 0;
    int column = 0;
    quint16 xf = 0;
    bool blank = false;
    QString text;
};

struct BiffWorkbook
{
    QString error;
    QString sheetName;
    quint32 sheetOffset = 0;
    bool sheetOffsetPointsAtBof = false;
    quint16 codePage = 0;
    QStringList sst;
    quint32 sstReferences = 0;
    int continueRecords = 0;
    int stringsSplitCompressed = 0; // strings whose characters run on into a CONTINUE record
    int stringsSplitUtf16 = 0;
    int stringsOverThreeRecords = 0; // strings whose characters span three records or more
    int surrogatePairsSplit = 0;
    int largestPayload = 0;
    int extSstBuckets = 0;
    int extSstMismatches = 0; // index entries that do not point at their string's header
    int otherCellRecords = 0; // numbers, formulas or inline labels: none expected
    quint32 dimensionRows = 0;
    quint16 dimensionColumns = 0;
    QList<quint16> xfFormats; // number format index per XF
    QHash<quint16, QString> customFormats;
    QList<BiffCell> cells;

    // The number format code of a cell's XF ("General", "0", "@" or a custom code).
    QString FormatOf(const BiffCell& cell) const;
};

BiffWorkbook ReadBiff(const QByteArray& workbookStream);
