/*
 * Wraps one workbook stream in a minimal OLE2 compound file with 512-byte sectors. After the
 * 512-byte header come the stream's sectors from 0, one directory sector, the FAT sectors and then
 * any DIFAT sectors. PlanLayout sizes the FAT so that it also covers its own sectors and the
 * DIFAT's. BuildCompoundFile pads short streams so that no mini stream is needed, zero-fills the
 * file, then writes each part at offsets taken from the Layout.
 */
#include "XlsCompoundFile.h"

#include <QtEndian>

#include <cstring>

namespace XlsKit
{

namespace
{

constexpr int kSectorSize = 512;
// Four-byte entries per sector: 128 in a FAT sector, while a DIFAT sector uses 127 for FAT sector
// numbers and the last for its link.
constexpr quint32 kEntriesPerSector = kSectorSize / 4;
constexpr quint32 kHeaderDifatEntries = 109;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

void Put16(QByteArray& data, int at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
}

void Put32(QByteArray& data, int at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

// Sector numbers counted from 0 after the header: stream, then directory, then FAT, then DIFAT.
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
    // Rounds up: a 5,000-byte stream takes (5000 + 511) / 512 = 10 sectors.
    layout.streamSectors = quint32((streamSize + kSectorSize - 1) / kSectorSize);
    layout.directorySector = layout.streamSectors;
    layout.fatSectors = 1;
    for (;;) {
        const quint32 overflow =
            layout.fatSectors > kHeaderDifatEntries ? layout.fatSectors - kHeaderDifatEntries : 0;
        // Ceiling of overflow / 127: 0 gives 0, 1 to 127 give 1, 128 gives 2.
        layout.difatSectors = (overflow + kEntriesPerSector - 2) / (kEntriesPerSector - 1);
        // For 10 stream sectors, one FAT sector makes 12 sectors in all, within its 128 entries.
        // For 200 stream sectors, one FAT sector gives 202 > 128, so a second is taken (203 ≤
        // 256).
        if (layout.fatSectors * kEntriesPerSector >= layout.total())
            return layout;
        ++layout.fatSectors;
    }
}

void WriteDirectoryEntry(QByteArray& file, int at, const QString& name, quint8 type,
                         quint32 child, quint32 startSector, quint32 size)
{
    // Written as UTF-16 code units; the zero-filled file supplies the terminator.
    for (int i = 0; i < name.size(); ++i)
        Put16(file, at + 2 * i, name.at(i).unicode());
    // "Root Entry" gives (10 + 1) * 2 = 22.
    Put16(file, at + 64, quint16((name.size() + 1) * 2)); // length includes the terminator
    file[at + 66] = char(type);
    file[at + 67] = 1; // black: a tree of one node per level is trivially balanced
    Put32(file, at + 68, kNoStream);
    Put32(file, at + 72, kNoStream);
    // The root's child is entry 1, the Workbook stream; left and right siblings are none.
    Put32(file, at + 76, child);
    Put32(file, at + 116, startSector);
    Put32(file, at + 120, size);
}

// Leaves an unused 128-byte slot zero except its three links, which are set to none.
void WriteEmptyDirectoryEntry(QByteArray& file, int at)
{
    Put32(file, at + 68, kNoStream);
    Put32(file, at + 72, kNoStream);
    Put32(file, at + 76, kNoStream);
}

void WriteHeader(QByteArray& file, const Layout& layout)
{
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), kSignature, sizeof kSignature);
    Put16(file, 24, 0x003E); // minor version
    Put16(file, 26, 0x0003); // major version 3: 512-byte sectors
    Put16(file, 28, 0xFFFE); // little-endian
    Put16(file, 30, 9);      // sector shift: 2^9 = 512
    Put16(file, 32, 6);      // mini sector shift: 2^6 = 64
    Put32(file, 44, layout.fatSectors);
    Put32(file, 48, layout.directorySector);
    Put32(file, 56, kMiniStreamCutoff);
    Put32(file, 60, kEndOfChain); // no mini FAT
    Put32(file, 64, 0);
    // A DIFAT chain exists only beyond 109 FAT sectors; otherwise the header marks it as ended.
    Put32(file, 68, layout.difatSectors ? layout.firstDifat() : kEndOfChain);
    Put32(file, 72, layout.difatSectors);
    for (quint32 i = 0; i < kHeaderDifatEntries; ++i)
        Put32(file, 76 + 4 * int(i), i < layout.fatSectors ? layout.firstFat() + i : kFreeSector);
}

// The header takes the first 512 bytes, so sector n begins at (n + 1) * 512.
qsizetype SectorOffset(quint32 sector)
{
    return qsizetype(sector + 1) * kSectorSize;
}

void WriteFat(QByteArray& file, const Layout& layout)
{
    const qsizetype fatStart = SectorOffset(layout.firstFat());
    auto set = [&](quint32 sector, quint32 value) { Put32(file, int(fatStart + 4 * sector), value); };
    for (quint32 s = 0; s < layout.fatSectors * kEntriesPerSector; ++s)
        set(s, kFreeSector);
    // The stream's sectors are consecutive, so each links to the next and the last ends the chain.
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
    quint32 fatIndex = kHeaderDifatEntries;
    for (quint32 d = 0; d < layout.difatSectors; ++d) {
        const qsizetype at = SectorOffset(layout.firstDifat() + d);
        for (quint32 i = 0; i < kEntriesPerSector - 1; ++i, ++fatIndex)
            Put32(file, int(at + 4 * i),
                  fatIndex < layout.fatSectors ? layout.firstFat() + fatIndex : kFreeSector);
        const bool last = d + 1 == layout.difatSectors;
        Put32(file, int(at + 4 * (kEntriesPerSector - 1)),
              last ? kEndOfChain : layout.firstDifat() + d + 1);
    }
}

} // namespace

QByteArray BuildCompoundFile(QByteArray workbookStream)
{
    // Streams shorter than the cutoff would belong in the mini stream, which this file does not
    // have, so they are zero-padded up to it; the directory then records the padded size.
    if (workbookStream.size() < kMiniStreamCutoff)
        workbookStream.append(QByteArray(kMiniStreamCutoff - workbookStream.size(), '\0'));
    const Layout layout = PlanLayout(workbookStream.size());

    // Zero-filled, so every byte not written below stays zero.
    QByteArray file(SectorOffset(layout.total()), '\0');
    WriteHeader(file, layout);
    std::memcpy(file.data() + SectorOffset(0), workbookStream.constData(), workbookStream.size());

    const int directory = int(SectorOffset(layout.directorySector));
    WriteDirectoryEntry(file, directory, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    WriteDirectoryEntry(file, directory + 128, QStringLiteral("Workbook"), 2, kNoStream, 0,
                        quint32(workbookStream.size()));
    // The directory sector holds four 128-byte entries; the last two are unused.
    WriteEmptyDirectoryEntry(file, directory + 256);
    WriteEmptyDirectoryEntry(file, directory + 384);

    WriteFat(file, layout);
    WriteDifat(file, layout);
    return file;
}

} // namespace XlsKit
