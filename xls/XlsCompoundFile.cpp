/*
 * Builds a version-3 compound file, with 512-byte sectors, around a single workbook stream.
 * PlanLayout places the stream in sectors 0 onward, one directory sector right after it, then the
 * FAT sectors and then any DIFAT sectors. BuildCompoundFile pads a short stream, allocates a
 * zeroed buffer for the header and every sector, and has the Write helpers fill in their own
 * parts. Any byte that no helper writes stays zero.
 */
#include "xls/XlsCompoundFile.h"

#include "xls/XlsCompoundFileFormat.h"

#include <QtEndian>

#include <cstring>

namespace XlsKit
{

namespace
{

using namespace Cfb;

constexpr int kSectorSize = 512;
// A 512-byte sector holds 128 four-byte FAT or DIFAT entries.
constexpr quint32 kEntriesPerSector = kSectorSize / 4;

void Put16(QByteArray& data, int at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
}

void Put32(QByteArray& data, int at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

// Sector numbers of each region in file order; total() is the count of sectors after the header.
struct Layout
{
    quint32 streamSectors = 0;
    quint32 directorySector = 0;
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    quint32 firstFat() const { return directorySector + 1; }
    quint32 firstDifat() const { return firstFat() + fatSectors; }
    quint32 total() const { return firstDifat() + difatSectors; }
};

// The FAT must also map its own sectors and the DIFAT sectors, so grow both until they cover
// every sector of the file.
Layout PlanLayout(qsizetype streamSize)
{
    Layout layout;
    // Rounds up to whole sectors: 5000 bytes give (5000 + 511) / 512 = 10 sectors.
    layout.streamSectors = quint32((streamSize + kSectorSize - 1) / kSectorSize);
    layout.directorySector = layout.streamSectors;
    layout.fatSectors = 1;
    for (;;) {
        const quint32 overflow =
            layout.fatSectors > kHeaderDifatEntries ? layout.fatSectors - kHeaderDifatEntries : 0;
        // Each DIFAT sector lists 127 FAT sectors, so this rounds overflow / 127 up; an overflow
        // of 0 gives 126 / 127 = 0.
        layout.difatSectors = (overflow + kEntriesPerSector - 2) / (kEntriesPerSector - 1);
        // Example: 200 stream sectors with 1 FAT sector total 202, more than 128 entries, so a
        // second FAT sector is tried; the total is then 203, which 256 entries cover.
        if (layout.fatSectors * kEntriesPerSector >= layout.total())
            return layout;
        ++layout.fatSectors;
    }
}

// The name goes in as UTF-16LE units; its terminator and the rest of the 64 bytes stay zero from
// the buffer. The only callers here pass two short fixed names.
void WriteDirectoryEntry(QByteArray& file, int at, const QString& name, quint8 type,
                         quint32 child, quint32 startSector, quint32 size)
{
    for (int i = 0; i < name.size(); ++i)
        Put16(file, at + 2 * i, name.at(i).unicode());
    // "Workbook" has 8 units, so it is stored as (8 + 1) * 2 = 18.
    Put16(file, at + kEntryNameLengthAt, quint16((name.size() + 1) * 2)); // with the terminator
    file[at + kEntryTypeAt] = char(type);
    file[at + kEntryColourAt] = 1; // black: a tree of one node per level is trivially balanced
    Put32(file, at + kEntryLeftAt, kNoStream);
    Put32(file, at + kEntryRightAt, kNoStream);
    Put32(file, at + kEntryChildAt, child);
    Put32(file, at + kEntryStartSectorAt, startSector);
    Put32(file, at + kEntrySizeAt, size);
}

// The slot's name, type and sizes stay zero; only its links are set to "no stream".
void WriteEmptyDirectoryEntry(QByteArray& file, int at)
{
    Put32(file, at + kEntryLeftAt, kNoStream);
    Put32(file, at + kEntryRightAt, kNoStream);
    Put32(file, at + kEntryChildAt, kNoStream);
}

void WriteHeader(QByteArray& file, const Layout& layout)
{
    std::memcpy(file.data(), kSignature, sizeof kSignature);
    Put16(file, kMinorVersionAt, 0x003E);
    Put16(file, kMajorVersionAt, 0x0003); // version 3: 512-byte sectors
    Put16(file, kByteOrderAt, kLittleEndianMark);
    Put16(file, kSectorShiftAt, 9);     // 2^9 = 512
    Put16(file, kMiniSectorShiftAt, 6); // 2^6 = 64
    Put32(file, kFatSectorsAt, layout.fatSectors);
    Put32(file, kFirstDirectorySectorAt, layout.directorySector);
    Put32(file, kMiniStreamCutoffAt, Cfb::kMiniStreamCutoff);
    Put32(file, kFirstMiniFatSectorAt, kEndOfChain); // no mini FAT
    Put32(file, kMiniFatSectorsAt, 0);
    // The header names a first DIFAT sector only when the layout has one.
    Put32(file, kFirstDifatSectorAt, layout.difatSectors ? layout.firstDifat() : kEndOfChain);
    Put32(file, kDifatSectorsAt, layout.difatSectors);
    // The header itself lists the first 109 FAT sectors; unused slots are marked free.
    for (quint32 i = 0; i < kHeaderDifatEntries; ++i)
        Put32(file, kHeaderDifatAt + 4 * int(i),
              i < layout.fatSectors ? layout.firstFat() + i : kFreeSector);
}

qsizetype SectorOffset(quint32 sector)
{
    // The 512-byte header comes first, so sector n starts at (n + 1) * 512: sector 0 at 512.
    return qsizetype(sector + 1) * kSectorSize;
}

void WriteFat(QByteArray& file, const Layout& layout)
{
    const qsizetype fatStart = SectorOffset(layout.firstFat());
    // The FAT sectors are contiguous, so the entry for any sector sits at 4 * sector from the
    // start of the first one.
    auto set = [&](quint32 sector, quint32 value) { Put32(file, int(fatStart + 4 * sector), value); };
    for (quint32 s = 0; s < layout.fatSectors * kEntriesPerSector; ++s)
        set(s, kFreeSector);
    // Each stream sector links to the next and the last one ends the chain; the padding guarantees
    // there is at least one.
    for (quint32 s = 0; s < layout.streamSectors; ++s)
        set(s, s + 1 == layout.streamSectors ? kEndOfChain : s + 1);
    set(layout.directorySector, kEndOfChain);
    for (quint32 i = 0; i < layout.fatSectors; ++i)
        set(layout.firstFat() + i, kFatSector);
    for (quint32 i = 0; i < layout.difatSectors; ++i)
        set(layout.firstDifat() + i, kDifatSector);
}

// Each DIFAT sector lists 127 further FAT sectors and ends with the next DIFAT sector.
void WriteDifat(QByteArray& file, const Layout& layout)
{
    // Numbering continues after the 109 FAT sectors listed in the header.
    quint32 fatIndex = kHeaderDifatEntries;
    for (quint32 d = 0; d < layout.difatSectors; ++d) {
        const qsizetype at = SectorOffset(layout.firstDifat() + d);
        for (quint32 i = 0; i < kEntriesPerSector - 1; ++i, ++fatIndex)
            Put32(file, int(at + 4 * i),
                  fatIndex < layout.fatSectors ? layout.firstFat() + fatIndex : kFreeSector);
        // The last slot of each DIFAT sector links to the next one, and the last DIFAT sector ends
        // the chain.
        const bool last = d + 1 == layout.difatSectors;
        Put32(file, int(at + 4 * (kEntriesPerSector - 1)),
              last ? kEndOfChain : layout.firstDifat() + d + 1);
    }
}

} // namespace

QByteArray BuildCompoundFile(QByteArray workbookStream)
{
    // Padding to the cutoff keeps the stream in regular sectors, which is why the header declares
    // no mini FAT.
    if (workbookStream.size() < XlsKit::kMiniStreamCutoff)
        workbookStream.append(QByteArray(XlsKit::kMiniStreamCutoff - workbookStream.size(), '\0'));
    const Layout layout = PlanLayout(workbookStream.size());

    // Sized for the header plus every sector; the zero fill is the padding inside the last stream
    // sector and the directory.
    QByteArray file(SectorOffset(layout.total()), '\0');
    WriteHeader(file, layout);
    std::memcpy(file.data() + SectorOffset(0), workbookStream.constData(), workbookStream.size());

    const int directory = int(SectorOffset(layout.directorySector));
    // Child 1 is the Workbook entry written next; the root owns no stream data, so it gets
    // end-of-chain and size 0.
    WriteDirectoryEntry(file, directory, QStringLiteral("Root Entry"), kRootEntry, 1, kEndOfChain, 0);
    // The Workbook stream starts at sector 0, which is where the memcpy above put it.
    WriteDirectoryEntry(file, directory + kEntrySize, QStringLiteral("Workbook"), kStreamEntry,
                        kNoStream, 0, quint32(workbookStream.size()));
    // A 512-byte directory sector holds four 128-byte entries, so the last two are written as
    // empty.
    WriteEmptyDirectoryEntry(file, directory + 2 * kEntrySize);
    WriteEmptyDirectoryEntry(file, directory + 3 * kEntrySize);

    WriteFat(file, layout);
    WriteDifat(file, layout);
    return file;
}

} // namespace XlsKit
