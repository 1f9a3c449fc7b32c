/*
 * Reads a version-3 or version-4 compound file that is held in memory. Open checks the header,
 * gathers the FAT from the header and DIFAT lists, and then reads the directory chain into
 * entries_, whose first entry must be the root. ReadStream and StreamView look up a stream among
 * the root's children. They then assemble its bytes from regular sectors, or from the mini stream
 * when the stream is below the file's cutoff. Every sector chain goes through Chain, which keeps
 * sector numbers under a limit and rejects loops. The stream functions rely on a successful Open;
 * while entries_ is empty, StreamEntry fails with a message.
 */
#include "xls/XlsCompoundFileReader.h"

#include "xls/XlsCompoundFileFormat.h"
#include "xls/XlsReadBytes.h"
#include "xls/XlsReadLimits.h"

#include <algorithm>
#include <cstring>

namespace XlsKit
{

using namespace Cfb;

namespace
{

// Matches the mini sector shift of 6 that Open insists on.
constexpr quint32 kMiniSectorSize = 64;

// Rounds up: 5000 bytes in 512-byte sectors give 10 sectors.
quint64 SectorsFor(quint64 bytes, quint32 sectorSize)
{
    return (bytes + sectorSize - 1) / sectorSize;
}

} // namespace

bool CompoundFileReader::Open(QByteArrayView file, QString* error)
{
    // Only a view is kept, so the caller's bytes must outlive every later read and every view
    // handed out by StreamView.
    file_ = file;
    fat_.clear();
    entries_.clear();
    if (file.size() < kHeaderSize || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0)
        return Fail(error, QStringLiteral("Not an OLE2 compound file"));
    const quint16 major = U16At(file, kMajorVersionAt);
    const quint16 shift = U16At(file, kSectorShiftAt);
    // Only two combinations are accepted: version 3 with 512-byte sectors and version 4 with
    // 4096-byte sectors.
    if (U16At(file, kByteOrderAt) != kLittleEndianMark
        || !((major == 3 && shift == 9) || (major == 4 && shift == 12))
        || U16At(file, kMiniSectorShiftAt) != 6)
        return Fail(error, QStringLiteral("Unsupported compound file version %1 (sector shift %2)")
                               .arg(major)
                               .arg(shift));
    sectorSize_ = 1u << shift;
    // The header takes the place of sector -1; a last sector cut short still counts.
    sectorCount_ = file.size() > qsizetype(sectorSize_)
        ? quint32(SectorsFor(quint64(file.size()) - sectorSize_, sectorSize_))
        : 0;
    // The cutoff comes from the file, and ReadStream compares stream sizes against it.
    miniCutoff_ = U32At(file, kMiniStreamCutoffAt);
    return ReadFat(error) && ReadDirectory(error);
}

// A sector that lies past the count, or that is cut short at the end of the file, gives an empty
// view, so callers test isEmpty rather than the sector number.
QByteArrayView CompoundFileReader::FullSector(quint32 sector) const
{
    if (sector >= sectorCount_)
        return {};
    const qint64 at = (qint64(sector) + 1) * sectorSize_;
    if (at + sectorSize_ > file_.size())
        return {};
    return file_.sliced(at, sectorSize_);
}

// Chains may use only sectors that both the FAT maps and the file holds; this also keeps each
// lookup in Chain inside fat_.
quint32 CompoundFileReader::AddressableSectors() const
{
    return quint32(std::min<quint64>(fat_.size(), sectorCount_));
}

bool CompoundFileReader::ReadFat(QString* error)
{
    const quint32 fatSectors = U32At(file_, kFatSectorsAt);
    // Checking this first bounds the reserve below and the size of fat_ by the real file size.
    if (fatSectors > sectorCount_)
        return Fail(error, QStringLiteral("The compound file declares %1 FAT sectors in a file of %2")
                               .arg(fatSectors)
                               .arg(sectorCount_));
    std::vector<quint32> fatIds;
    fatIds.reserve(fatSectors);
    for (quint32 i = 0; i < std::min(fatSectors, kHeaderDifatEntries); ++i)
        fatIds.push_back(U32At(file_, kHeaderDifatAt + 4 * qsizetype(i)));

    // Further FAT sectors are listed by DIFAT sectors: 127 (or 1,023) numbers and the next one.
    const quint32 perDifat = sectorSize_ / 4 - 1;
    std::vector<bool> seen(sectorCount_);
    quint32 difat = U32At(file_, kFirstDifatSectorAt);
    while (fatIds.size() < fatSectors) {
        // FullSector refuses numbers past sectorCount_, so the seen lookup below stays in range
        // only because this test runs first.
        const QByteArrayView sector = FullSector(difat);
        if (sector.isEmpty())
            return Fail(error, QStringLiteral("The DIFAT ends before it lists every FAT sector"));
        if (seen[difat])
            return Fail(error, QStringLiteral("The DIFAT chain loops at sector %1").arg(difat));
        seen[difat] = true;
        for (quint32 i = 0; i < perDifat && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(U32At(sector, 4 * qsizetype(i)));
        difat = U32At(sector, 4 * qsizetype(perDifat));
    }

    const quint32 perSector = sectorSize_ / 4;
    // One slot per four bytes of FAT; a single 512-byte FAT sector maps 128 sectors.
    fat_.resize(std::size_t(fatSectors) * perSector);
    for (std::size_t i = 0; i < fatIds.size(); ++i) {
        const QByteArrayView sector = FullSector(fatIds[i]);
        if (sector.isEmpty())
            return Fail(error, QStringLiteral("FAT sector %1 lies outside the file").arg(fatIds[i]));
        for (quint32 j = 0; j < perSector; ++j)
            fat_[i * perSector + j] = U32At(sector, 4 * qsizetype(j));
    }
    return true;
}

// A negative `wanted` follows the chain until end-of-chain; otherwise exactly `wanted` sectors are
// taken and whatever the last one links to is ignored. `limit` must not exceed table.size(),
// because each sector below limit is used as an index into table.
bool CompoundFileReader::Chain(const std::vector<quint32>& table, quint32 start, quint32 limit,
                               qint64 wanted, const char* what, std::vector<quint32>* sectors,
                               QString* error) const
{
    sectors->clear();
    // A loop-free chain cannot hold more distinct sectors than limit, so a longer demand fails
    // before anything is walked.
    if (wanted > qint64(limit))
        return Fail(error, QStringLiteral("The %1 needs more sectors than the file holds")
                               .arg(QLatin1String(what)));
    std::vector<bool> seen(limit);
    quint32 sector = start;
    while (wanted < 0 || qint64(sectors->size()) < wanted) {
        // With a known count, end-of-chain is not accepted here: meeting it too soon fails at the
        // range check below.
        if (wanted < 0 && sector == kEndOfChain)
            return true;
        if (sector >= limit)
            return Fail(error, QStringLiteral("The %1 chain leaves the file or ends early")
                                   .arg(QLatin1String(what)));
        if (seen[sector])
            return Fail(error, QStringLiteral("The %1 chain loops at sector %2")
                                   .arg(QLatin1String(what))
                                   .arg(sector));
        seen[sector] = true;
        sectors->push_back(sector);
        sector = table[sector];
    }
    return true;
}

bool CompoundFileReader::ReadDirectory(QString* error)
{
    std::vector<quint32> sectors;
    // The directory's length is not stored anywhere, so its chain is followed until end-of-chain.
    if (!Chain(fat_, U32At(file_, kFirstDirectorySectorAt), AddressableSectors(), -1, "directory",
               &sectors, error))
        return false;
    const bool version4 = sectorSize_ == 4096;
    for (quint32 sector : sectors) {
        const QByteArrayView data = FullSector(sector);
        if (data.isEmpty())
            return Fail(error, QStringLiteral("Directory sector %1 is cut short").arg(sector));
        // Checked for each sector before its entries are appended, so the count never passes the
        // limit; a sector holds 4 entries in version 3 and 32 in version 4.
        if (entries_.size() + data.size() / kEntrySize > ReadLimits::kMaxDirectoryEntries)
            return Fail(error, QStringLiteral("The directory holds more than %1 entries")
                                   .arg(ReadLimits::kMaxDirectoryEntries));
        for (qsizetype at = 0; at + kEntrySize <= data.size(); at += kEntrySize) {
            const QByteArrayView raw = data.sliced(at, kEntrySize);
            Entry entry;
            // The stored length is clamped to the 64-byte name field. Reading stops at the first
            // zero unit or at the last whole unit, so an odd byte count drops its final byte.
            const int nameBytes = std::min<int>(U16At(raw, kEntryNameLengthAt), kEntryNameBytes);
            for (int i = 0; i + 1 < nameBytes; i += 2) {
                const char16_t unit = U16At(raw, i);
                if (unit == 0)
                    break;
                entry.name.append(QChar(unit));
            }
            entry.type = quint8(raw[kEntryTypeAt]);
            entry.left = U32At(raw, kEntryLeftAt);
            entry.right = U32At(raw, kEntryRightAt);
            entry.child = U32At(raw, kEntryChildAt);
            entry.start = U32At(raw, kEntryStartSectorAt);
            // Version 3 files may hold anything in the high half of the size.
            entry.size = version4 ? U64At(raw, kEntrySizeAt)
                                  : U32At(raw, kEntrySizeAt);
            entries_.push_back(std::move(entry));
        }
    }
    // FindInRoot and ReadMini both take the root to be the first entry.
    if (entries_.empty() || entries_.front().type != kRootEntry)
        return Fail(error, QStringLiteral("The directory has no root entry"));
    return true;
}

CompoundFileReader::Lookup CompoundFileReader::FindInRoot(const QString& name, qsizetype* index,
                                                          QString* error) const
{
    // The root's children form a tree through their left and right links; walk it whole
    // rather than trust its ordering.
    std::vector<bool> seen(entries_.size());
    // Depth-first, using an explicit stack. Only left and right links are followed, so entries
    // inside a nested storage are never searched.
    std::vector<quint32> pending{entries_.front().child};
    while (!pending.empty()) {
        const quint32 id = pending.back();
        pending.pop_back();
        if (id == kNoStream)
            continue;
        if (id >= entries_.size()) {
            Fail(error, QStringLiteral("The directory links to entry %1 of %2").arg(id).arg(entries_.size()));
            return Lookup::Damaged;
        }
        if (seen[id]) {
            Fail(error, QStringLiteral("The directory tree loops at entry %1").arg(id));
            return Lookup::Damaged;
        }
        seen[id] = true;
        const Entry& entry = entries_[id];
        // Storage entries can never match; the name is compared without regard to case.
        if (entry.type == kStreamEntry && entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            *index = qsizetype(id);
            return Lookup::Found;
        }
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    Fail(error, QStringLiteral("The file holds no stream \"%1\"").arg(name));
    return Lookup::Missing;
}

bool CompoundFileReader::HasStream(const QString& name) const
{
    qsizetype index = 0;
    // A null error pointer means the lookup's message is dropped.
    return !entries_.empty() && FindInRoot(name, &index, nullptr) == Lookup::Found;
}

const CompoundFileReader::Entry* CompoundFileReader::StreamEntry(const QString& name, QString* error) const
{
    if (entries_.empty()) {
        Fail(error, QStringLiteral("No compound file is open"));
        return nullptr;
    }
    qsizetype index = 0;
    if (FindInRoot(name, &index, error) != Lookup::Found)
        return nullptr;
    const Entry& entry = entries_[std::size_t(index)];
    // Rejecting a size larger than the whole file bounds the resize in ReadRegular and ReadMini.
    if (entry.size > quint64(file_.size())) {
        Fail(error, QStringLiteral("Stream \"%1\" declares %2 bytes in a file of %3")
                        .arg(name)
                        .arg(entry.size)
                        .arg(file_.size()));
        return nullptr;
    }
    return &entry;
}

bool CompoundFileReader::ReadStream(const QString& name, QByteArray* stream, QString* error) const
{
    stream->clear();
    const Entry* entry = StreamEntry(name, error);
    if (!entry)
        return false;
    // With a cutoff of 4096, a 1000-byte stream comes from the mini stream and a 5000-byte stream
    // from regular sectors.
    if (entry->size < miniCutoff_)
        return ReadMini(entry->start, entry->size, stream, error);
    return ReadRegular(entry->start, entry->size, "stream", stream, error);
}

// When the bytes are copied, `view` points into `storage`; otherwise it points into the file.
// Either way the caller must keep both alive while using it.
bool CompoundFileReader::StreamView(const QString& name, QByteArray* storage, QByteArrayView* view,
                                    QString* error) const
{
    storage->clear();
    *view = {};
    const Entry* entry = StreamEntry(name, error);
    if (!entry)
        return false;
    if (entry->size < miniCutoff_) {
        if (!ReadMini(entry->start, entry->size, storage, error))
            return false;
        *view = *storage;
        return true;
    }
    return ReadRegular(entry->start, entry->size, "stream", storage, error, view);
}

bool CompoundFileReader::ReadRegular(quint32 start, quint64 size, const char* what,
                                     QByteArray* out, QString* error, QByteArrayView* view) const
{
    std::vector<quint32> sectors;
    if (!Chain(fat_, start, AddressableSectors(), qint64(SectorsFor(size, sectorSize_)), what,
               &sectors, error))
        return false;
    // Sectors 3, 4 and 5 are consecutive, so the stream is one slice of the file starting at (3 +
    // 1) * 512 = 2048.
    const bool consecutive = std::adjacent_find(sectors.begin(), sectors.end(), [](quint32 a, quint32 b) {
                                 return b != a + 1;
                             }) == sectors.end();
    const qint64 first = sectors.empty() ? 0 : (qint64(sectors.front()) + 1) * sectorSize_;
    // The size check matters because the last sector of the file may be cut short.
    if (view && consecutive && first + qint64(size) <= file_.size()) {
        *view = file_.sliced(first, qsizetype(size));
        return true;
    }
    out->resize(qsizetype(size));
    quint64 done = 0;
    for (quint32 sector : sectors) {
        // Only the last sector is taken in part: 1000 bytes give 512 and then 488.
        const quint64 take = std::min<quint64>(sectorSize_, size - done);
        const qint64 at = (qint64(sector) + 1) * sectorSize_;
        if (at + qint64(take) > file_.size())
            return Fail(error, QStringLiteral("The %1 runs past the end of the file")
                                   .arg(QLatin1String(what)));
        std::memcpy(out->data() + done, file_.data() + at, std::size_t(take));
        done += take;
    }
    if (view)
        *view = *out;
    return true;
}

bool CompoundFileReader::ReadMini(quint32 start, quint64 size, QByteArray* out, QString* error) const
{
    // An empty stream gives no bytes, and its start sector is never consulted.
    if (size == 0) {
        out->clear();
        return true;
    }
    // The mini stream is the root entry's stream; the mini FAT a chain of regular sectors.
    const Entry& root = entries_.front();
    if (root.size > quint64(file_.size()))
        return Fail(error, QStringLiteral("The mini stream declares %1 bytes in a file of %2")
                               .arg(root.size)
                               .arg(file_.size()));
    QByteArray miniStream;
    // The whole mini stream and the mini FAT are read again on every call.
    if (!ReadRegular(root.start, root.size, "mini stream", &miniStream, error))
        return false;
    std::vector<quint32> miniFatSectors;
    if (!Chain(fat_, U32At(file_, kFirstMiniFatSectorAt), AddressableSectors(), -1, "mini FAT",
               &miniFatSectors, error))
        return false;
    std::vector<quint32> miniFat;
    miniFat.reserve(miniFatSectors.size() * (sectorSize_ / 4));
    for (quint32 sector : miniFatSectors) {
        const QByteArrayView data = FullSector(sector);
        if (data.isEmpty())
            return Fail(error, QStringLiteral("Mini FAT sector %1 is cut short").arg(sector));
        for (qsizetype at = 0; at < data.size(); at += 4)
            miniFat.push_back(U32At(data, at));
    }

    // The limit is held to both the mini FAT's length and the mini sectors the mini stream really
    // holds, which keeps Chain's table lookups in bounds.
    const quint32 limit = quint32(std::min<quint64>(
        miniFat.size(), SectorsFor(quint64(miniStream.size()), kMiniSectorSize)));
    std::vector<quint32> sectors;
    if (!Chain(miniFat, start, limit, qint64(SectorsFor(size, kMiniSectorSize)), "mini stream",
               &sectors, error))
        return false;
    out->resize(qsizetype(size));
    quint64 done = 0;
    for (quint32 sector : sectors) {
        const quint64 take = std::min<quint64>(kMiniSectorSize, size - done);
        // Mini sectors have no header in front of them: mini sector 3 starts at byte 192 of the
        // mini stream.
        const qint64 at = qint64(sector) * kMiniSectorSize;
        if (at + qint64(take) > miniStream.size())
            return Fail(error, QStringLiteral("A stream runs past the end of the mini stream"));
        std::memcpy(out->data() + done, miniStream.constData() + at, std::size_t(take));
        done += take;
    }
    return true;
}

} // namespace XlsKit
