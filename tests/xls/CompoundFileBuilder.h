/*
 * Builds an in-memory compound file from a list of streams and records where every part landed.
 * Streams of 4,096 bytes or more take consecutive regular sectors from sector 0. Shorter non-empty
 * streams are packed into 64-byte mini sectors, and empty ones start at end-of-chain. The mini
 * stream, mini FAT, directory and FAT then follow the data in that order, each in consecutive
 * sectors. The header, the FAT and mini FAT chains and the directory entries are written over that
 * layout. TestCompound keeps each part's first sector, so a test can find and overwrite exact
 * bytes with Put32.
 */
#pragma once

// Compound files for the reader tests, laid out unlike our writer's: streams shorter than
// 4,096 bytes in the mini stream, 512- or 4,096-byte sectors, streams inside nested storages,
// and the sector of every part known, so that a test can damage exactly the part it means.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>

struct TestStream
{
    QString name;
    QByteArray data;
    // empty: directly in the root storage
    QString storage; // empty: directly in the root storage
};

struct TestCompound
{
    QByteArray file;
    // Bytes per sector: 512 for shift 9, 4,096 for shift 12.
    int sectorSize = 512;
    quint32 firstFatSector = 0;
    quint32 directorySector = 0;
    // Stays at end-of-chain when no stream is short enough for the mini stream.
    quint32 miniFatSector = 0xFFFFFFFE;
    quint32 miniStreamSector = 0xFFFFFFFE;
    QList<quint32> streamStarts;  // first sector of each stream (a mini sector for mini streams)
    QList<int> streamEntries;     // directory entry of each stream

    // The header fills the first sector-sized block, so sector n starts at (n + 1) * size; for
    // example, sector 0 starts at 512 with 512-byte sectors.
    qsizetype SectorOffset(quint32 sector) const { return qsizetype(sector + 1) * sectorSize; }
    // Directory sectors are consecutive, so an entry index may run past the first sector.
    qsizetype EntryOffset(int entry) const { return SectorOffset(directorySector) + 128 * entry; }
    // FAT sectors are consecutive too, so a sector number beyond one FAT sector's reach still maps
    // to the right place.
    qsizetype FatEntryOffset(quint32 sector) const { return SectorOffset(firstFatSector) + 4 * sector; }
    // The offset must lie within file; nothing here checks it.
    void Put32(qsizetype at, quint32 value) { qToLittleEndian(value, file.data() + at); }
    quint32 Get32(qsizetype at) const { return qFromLittleEndian<quint32>(file.constData() + at); }
};

inline TestCompound BuildTestCompound(const QList<TestStream>& streams, int sectorShift = 9)
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFat = 0xFFFFFFFD, kNone = 0xFFFFFFFF;
    TestCompound out;
    const int size = 1 << sectorShift;
    // FAT entries per sector: 128 for 512-byte sectors.
    const quint32 per = quint32(size / 4);
    out.sectorSize = size;
    // Rounds up; for example, 4,100 bytes in 512-byte units gives 9 sectors.
    auto sectorsFor = [](qsizetype bytes, int unit) { return quint32((bytes + unit - 1) / unit); };

    // Data: regular streams first, then the mini stream packed from the short ones.
    QByteArray data;
    QByteArray mini;
    QList<quint32> fatChains; // (start, count) pairs of regular chains
    QList<quint32> miniChains;
    for (const TestStream& s : streams) {
        // The same 4,096 cutoff is written into the header at offset 56.
        if (s.data.size() >= 4096) {
            // data is always padded to a whole sector, so this division is exact.
            const quint32 start = quint32(data.size() / size);
            out.streamStarts.append(start);
            fatChains << start << sectorsFor(s.data.size(), size);
            data.append(s.data);
            data.append(QByteArray(qsizetype(sectorsFor(data.size(), size)) * size - data.size(), '\0'));
        } else if (s.data.isEmpty()) {
            out.streamStarts.append(kEnd);
        } else {
            // Mini sector numbers count 64-byte units within the mini stream.
            const quint32 start = quint32(mini.size() / 64);
            out.streamStarts.append(start);
            miniChains << start << sectorsFor(s.data.size(), 64);
            mini.append(s.data);
            mini.append(QByteArray(qsizetype(sectorsFor(mini.size(), 64)) * 64 - mini.size(), '\0'));
        }
    }
    const quint32 dataSectors = quint32(data.size() / size);
    const quint32 miniSectors = sectorsFor(mini.size(), size);
    // Four bytes of mini FAT per mini sector; for example, three mini sectors need 12 bytes, which
    // is one sector.
    const quint32 miniFatSectors = sectorsFor(qsizetype(mini.size() / 64) * 4, size);

    // Directory: the root, then each storage and stream, siblings linked to the right.
    QStringList storages;
    for (const TestStream& s : streams) {
        if (!s.storage.isEmpty() && !storages.contains(s.storage))
            storages.append(s.storage);
    }
    // One entry each for the root, every distinct storage and every stream.
    const int entries = 1 + int(storages.size()) + int(streams.size());
    const quint32 directorySectors = sectorsFor(qsizetype(entries) * 128, size);

    // Parts of size zero get end-of-chain instead of a sector.
    out.miniStreamSector = miniSectors ? dataSectors : kEnd;
    out.miniFatSector = miniFatSectors ? dataSectors + miniSectors : kEnd;
    out.directorySector = dataSectors + miniSectors + miniFatSectors;
    out.firstFatSector = out.directorySector + directorySectors;
    // The FAT must also cover its own sectors; with 128 entries per sector and firstFatSector 200,
    // one sector covers 128 < 201, so the loop grows it to two (256 >= 202).
    quint32 fatSectors = 1;
    while (fatSectors * per < out.firstFatSector + fatSectors)
        ++fatSectors;
    const quint32 total = out.firstFatSector + fatSectors;

    // One extra block holds the header.
    out.file = QByteArray(qsizetype(total + 1) * size, '\0');
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.file.data(), kSignature, 8);
    qToLittleEndian<quint16>(0x3E, out.file.data() + 24);
    qToLittleEndian<quint16>(sectorShift == 12 ? 4 : 3, out.file.data() + 26);
    qToLittleEndian<quint16>(0xFFFE, out.file.data() + 28);
    qToLittleEndian<quint16>(quint16(sectorShift), out.file.data() + 30);
    qToLittleEndian<quint16>(6, out.file.data() + 32);
    // The directory sector count is written only for 4,096-byte sectors and is zero otherwise.
    out.Put32(40, sectorShift == 12 ? directorySectors : 0);
    out.Put32(44, fatSectors);
    out.Put32(48, out.directorySector);
    out.Put32(56, 4096);
    out.Put32(60, out.miniFatSector);
    out.Put32(64, miniFatSectors);
    out.Put32(68, kEnd);
    out.Put32(72, 0);
    // The header's 109 slots list the FAT sectors, and the rest are set to kFree.
    for (quint32 i = 0; i < 109; ++i)
        out.Put32(76 + 4 * i, i < fatSectors ? out.firstFatSector + i : kFree);

    // Regular stream data starts at sector 0.
    std::memcpy(out.file.data() + out.SectorOffset(0), data.constData(), size_t(data.size()));
    if (miniSectors)
        std::memcpy(out.file.data() + out.SectorOffset(out.miniStreamSector), mini.constData(), size_t(mini.size()));

    // FAT: every chain runs through consecutive sectors.
    for (quint32 s = 0; s < fatSectors * per; ++s)
        out.Put32(out.FatEntryOffset(s), kFree);
    // Links start through start + count - 1 and ends the chain with kEnd; a count of zero writes
    // nothing, so missing parts add no entries.
    auto chain = [&](quint32 start, quint32 count, auto put) {
        for (quint32 i = 0; i < count; ++i)
            put(start + i, i + 1 == count ? kEnd : start + i + 1);
    };
    auto putFat = [&](quint32 s, quint32 v) { out.Put32(out.FatEntryOffset(s), v); };
    for (qsizetype i = 0; i < fatChains.size(); i += 2)
        chain(fatChains[i], fatChains[i + 1], putFat);
    chain(out.miniStreamSector, miniSectors, putFat);
    chain(out.miniFatSector, miniFatSectors, putFat);
    chain(out.directorySector, directorySectors, putFat);
    // FAT sectors are marked as FAT rather than chained.
    for (quint32 i = 0; i < fatSectors; ++i)
        putFat(out.firstFatSector + i, kFat);
    // Every mini FAT slot starts free, and then each short stream's chain is written in mini
    // sector numbers.
    if (miniFatSectors) {
        for (quint32 s = 0; s < miniFatSectors * per; ++s)
            out.Put32(out.SectorOffset(out.miniFatSector) + 4 * s, kFree);
        auto putMini = [&](quint32 s, quint32 v) { out.Put32(out.SectorOffset(out.miniFatSector) + 4 * s, v); };
        for (qsizetype i = 0; i < miniChains.size(); i += 2)
            chain(miniChains[i], miniChains[i + 1], putMini);
    }

    // Writes the name as UTF-16, its byte length including the terminator ("Root Entry" gives 22)
    // and the given type byte, with all three link fields unset.
    auto writeEntry = [&](int index, const QString& name, quint8 type, quint32 start, quint64 bytes) {
        const qsizetype at = out.EntryOffset(index);
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name.at(i).unicode(), out.file.data() + at + 2 * i);
        qToLittleEndian<quint16>(quint16((name.size() + 1) * 2), out.file.data() + at + 64);
        out.file[at + 66] = char(type);
        out.file[at + 67] = 1;
        out.Put32(at + 68, kNone);
        out.Put32(at + 72, kNone);
        out.Put32(at + 76, kNone);
        out.Put32(at + 116, start);
        qToLittleEndian<quint64>(bytes, out.file.data() + at + 120);
    };
    // Every slot in the directory sectors, used or not, starts with all three links unset.
    for (int e = 0; e < int(directorySectors * size / 128); ++e) {
        out.Put32(out.EntryOffset(e) + 68, kNone);
        out.Put32(out.EntryOffset(e) + 72, kNone);
        out.Put32(out.EntryOffset(e) + 76, kNone);
    }
    // The root entry's start and size describe the mini stream.
    writeEntry(0, QStringLiteral("Root Entry"), 5, out.miniStreamSector, quint64(mini.size()));
    // Children of each storage (the root is storage ""), in order, as a right-linked list.
    QHash<QString, int> lastChild;
    // A parent's first child goes into its child field at 76, and each later one into the previous
    // sibling's right field at 72, giving a right-only chain.
    auto link = [&](const QString& parent, int parentEntry, int entry) {
        if (lastChild.contains(parent))
            out.Put32(out.EntryOffset(lastChild[parent]) + 72, quint32(entry));
        else
            out.Put32(out.EntryOffset(parentEntry) + 76, quint32(entry));
        lastChild[parent] = entry;
    };
    for (int i = 0; i < storages.size(); ++i) {
        writeEntry(1 + i, storages[i], 1, 0, 0);
        // Every storage is linked directly under the root.
        link(QString(), 0, 1 + i);
    }
    for (int i = 0; i < streams.size(); ++i) {
        const int entry = 1 + int(storages.size()) + i;
        const TestStream& s = streams[i];
        writeEntry(entry, s.name, 2, out.streamStarts[i], quint64(s.data.size()));
        // A stream's parent is the root or its storage's entry, which follows the root in order.
        link(s.storage, s.storage.isEmpty() ? 0 : 1 + int(storages.indexOf(s.storage)), entry);
        out.streamEntries.append(entry);
    }
    return out;
}
