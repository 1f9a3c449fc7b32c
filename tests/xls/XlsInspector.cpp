/*
 * Walks a compound file by hand: the header, then the FAT gathered through the header and any
 * DIFAT sectors, then the directory chain, then each root-level stream. It then splits a workbook
 * stream into BIFF records. The SST and its CONTINUE records are collected, and the SST is parsed
 * when the first other record arrives, before that record is handled. This order lets the
 * following EXTSST be checked against the string start positions. Cells are recorded with their
 * SST text and XF.
 */
#include "tests/xls/XlsInspector.h"

#include "tests/xls/ByteFields.h"

#include <QtEndian>

namespace
{

// FAT value that ends a sector chain.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;

class Cfb
{
public:
    explicit Cfb(const QByteArray& file) : file_(file) {}

    // Sector i starts at (i + 1) * 512 because the header fills the first 512 bytes: sector 0 is
    // at 512, and sector 3 is at 2048. A sector that would run past the end of the file fails.
    bool Sector(quint32 index, QByteArray* out) const
    {
        const qsizetype at = (qsizetype(index) + 1) * 512;
        if (at + 512 > file_.size())
            return false;
        *out = file_.mid(at, 512);
        return true;
    }

    // Follows a FAT chain; false on a loop or a sector outside the file.
    bool Chain(const QList<quint32>& fat, quint32 start, QByteArray* out) const
    {
        QByteArray sector;
        // A sector with no FAT entry continues to 0xFFFFFFFF, whose offset lies beyond any file,
        // so Sector fails. A chain longer than the FAT has entries must loop. The output holds
        // whole sectors, and callers trim it to the real size.
        for (quint32 s = start, steps = 0; s != kEndOfChain; s = fat.value(s, 0xFFFFFFFF), ++steps) {
            if (steps > quint32(fat.size()) || !Sector(s, &sector))
                return false;
            out->append(sector);
        }
        return true;
    }

private:
    const QByteArray& file_;
};

// The header holds the first 109 FAT sector numbers from offset 76. Further numbers come from
// DIFAT sectors of 127 entries, each linked to the next by its last four bytes. Once the DIFAT
// count is used up, the last link must end the chain. Each FAT sector adds 128 entries.
bool ReadFat(const QByteArray& file, const Cfb& cfb, CompoundFileInfo& info, QList<quint32>* fat)
{
    QList<quint32> fatSectors;
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < info.fatSectors; ++i)
        fatSectors.append(U32(file, 76 + 4 * i));
    quint32 difat = U32(file, 68);
    QByteArray sector;
    for (quint32 d = 0; d < info.difatSectors; ++d) {
        if (!cfb.Sector(difat, &sector))
            return false;
        for (int i = 0; i < 127 && quint32(fatSectors.size()) < info.fatSectors; ++i)
            fatSectors.append(U32(sector, 4 * i));
        difat = U32(sector, 508);
    }
    if (info.difatSectors && difat != kEndOfChain)
        return false;
    for (quint32 s : fatSectors) {
        if (!cfb.Sector(s, &sector))
            return false;
        for (int i = 0; i < 128; ++i)
            fat->append(U32(sector, 4 * i));
    }
    return true;
}

} // namespace

CompoundFileInfo ReadCompoundFile(const QByteArray& file)
{
    CompoundFileInfo info;
    if (file.size() < 512 || !file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        info.error = QStringLiteral("no compound file signature");
        return info;
    }
    // Header fields: major version at 26, sector shift at 30, FAT sector count at 44 and DIFAT
    // sector count at 72. The directory's first sector is at 48.
    info.majorVersion = U16(file, 26);
    info.sectorShift = U16(file, 30);
    info.fatSectors = U32(file, 44);
    info.difatSectors = U32(file, 72);
    if (info.sectorShift != 9 || (file.size() % 512) != 0) {
        info.error = QStringLiteral("not a 512-byte sector file");
        return info;
    }
    const Cfb cfb(file);
    QList<quint32> fat;
    QByteArray directory;
    if (!ReadFat(file, cfb, info, &fat) || !cfb.Chain(fat, U32(file, 48), &directory)) {
        info.error = QStringLiteral("broken FAT or directory chain");
        return info;
    }
    // Directory entries are 128 bytes each. Type 0 marks an unused slot and type 2 a stream. The
    // name length at 64 counts bytes, including the terminating null, so a stored "Workbook" of 18
    // bytes yields 8 characters.
    for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
        const quint8 type = quint8(directory.at(at + 66));
        if (type == 0)
            continue;
        const int nameBytes = U16(directory, at + 64);
        const QString name = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(directory.constData() + at), qMax(0, nameBytes / 2 - 1));
        info.entryNames.append(name);
        if (type != 2)
            continue;
        QByteArray stream;
        // Every stream is followed through the regular FAT, which matches the layout of streams at
        // or above the 4096-byte cutoff. The chain gives whole sectors, so the size at offset 120
        // trims the padding.
        if (!cfb.Chain(fat, U32(directory, at + 116), &stream)) {
            info.error = QStringLiteral("broken stream chain");
            return info;
        }
        info.streams.insert(name, stream.left(U32(directory, at + 120)));
    }
    return info;
}

namespace
{

struct Record
{
    quint16 type;
    QByteArray payload;
    qsizetype offset;
};

// Each record is a type and a payload size, two 16-bit values, then the payload. Depth counts BOF
// against EOF records, so zero bytes after the last substream end the walk. A record cut short by
// the end of the stream also ends it. largest keeps the biggest payload size seen.
QList<Record> Records(const QByteArray& stream, int* largest)
{
    QList<Record> records;
    int depth = 0;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = U16(stream, at);
        const quint16 size = U16(stream, at + 2);
        if (type == 0 && depth == 0)
            break; // padding after the last substream
        if (at + 4 + size > stream.size())
            break;
        records.append({type, stream.mid(at + 4, size), at});
        *largest = qMax(*largest, int(size));
        depth += type == 0x0809 ? 1 : (type == 0x000A ? -1 : 0);
        at += 4 + size;
    }
    return records;
}

// When high is set, count characters are read as UTF-16 code units. Otherwise count bytes are read
// as Latin-1, one per character.
QString Chars(const QByteArray& data, qsizetype at, int count, bool high)
{
    if (high)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + at), count);
    return QString::fromLatin1(data.constData() + at, count);
}

// Reads the SST and its CONTINUE records as Excel does: a string at a record boundary starts the
// next record with its own header; a string cut inside its characters resumes after an option
// byte. A header cut in two is a fault.
struct StringStart
{
    // Where a string header begins: as an absolute stream offset, and as an offset within its
    // record that counts the 4-byte record header. A string at payload byte 8 of a record at
    // stream offset 1000 gives 1012 and 12.
    quint32 streamPosition;
    quint16 recordOffset;
};

bool ReadSst(const QList<QByteArray>& parts, const QList<qsizetype>& offsets, BiffWorkbook& book,
             QList<StringStart>* starts)
{
    if (parts.isEmpty() || parts.first().size() < 8)
        return false;
    // The first part starts with the total reference count and the unique string count. The
    // strings follow at byte 8.
    book.sstReferences = U32(parts.first(), 0);
    const quint32 unique = U32(parts.first(), 4);
    int part = 0;
    qsizetype at = 8;
    for (quint32 i = 0; i < unique; ++i) {
        // A string that starts exactly at a record's end begins the next record with its full
        // header and no option byte.
        if (at == parts.at(part).size()) {
            if (++part >= parts.size())
                return false;
            at = 0;
        }
        // The 3-byte header, a character count and an option byte, must fit whole in one record.
        if (at + 3 > parts.at(part).size())
            return false;
        starts->append({quint32(offsets.at(part) + 4 + at), quint16(4 + at)});
        const int count = U16(parts.at(part), at);
        const quint8 options = quint8(parts.at(part).at(at + 2));
        if (options & 0x0C)
            return false; // no rich text or phonetic runs are written
        bool high = options & 1;
        at += 3;
        QString text;
        int records = 1;
        while (text.size() < count) {
            if (at == parts.at(part).size()) {
                if (++part >= parts.size())
                    return false;
                // Characters cut at a record end resume after a leading option byte whose bit 0
                // gives the width of the rest. The width can therefore change partway through a
                // string.
                high = parts.at(part).at(0) & 1;
                at = 1;
                ++records;
                if (!text.isEmpty() && text.back().isHighSurrogate())
                    ++book.surrogatePairsSplit;
            }
            const int unit = high ? 2 : 1;
            // Only whole code units are taken. For example, a string needs 10 UTF-16 characters
            // and 7 bytes are left: 3 are taken, and the byte left over then gives take 0, so the
            // read fails.
            const int take = int(qMin<qsizetype>(count - text.size(), (parts.at(part).size() - at) / unit));
            if (take == 0)
                return false;
            text += Chars(parts.at(part), at, take, high);
            at += take * unit;
        }
        // The split counters classify a string by the width in its own header, not by the width of
        // its continuations.
        if (records > 1)
            ++(options & 1 ? book.stringsSplitUtf16 : book.stringsSplitCompressed);
        if (records >= 3)
            ++book.stringsOverThreeRecords;
        book.sst.append(text);
    }
    // Success also requires the last string to end exactly at the end of the last part.
    return part == parts.size() - 1 && at == parts.last().size();
}

// Excel finds strings through this index: entry k names where string k * dsst begins.
void CheckExtSst(const QByteArray& payload, const QList<StringStart>& starts, BiffWorkbook& book)
{
    // The first field is the strings per bucket. Each 8-byte entry holds a stream position, then
    // an in-record offset. For example, 1000 strings at 8 per bucket need 125 entries, and entry k
    // must match the start of string 8k.
    const int perBucket = U16(payload, 0);
    book.extSstBuckets = int((payload.size() - 2) / 8);
    const int expected = perBucket ? int((starts.size() + perBucket - 1) / perBucket) : -1;
    if (perBucket < 8 || book.extSstBuckets != expected || book.extSstBuckets > 128)
        ++book.extSstMismatches;
    for (int k = 0; k < book.extSstBuckets && perBucket; ++k) {
        const StringStart want = starts.value(k * perBucket, {0, 0});
        if (U32(payload, 2 + 8 * k) != want.streamPosition || U16(payload, 6 + 8 * k) != want.recordOffset)
            ++book.extSstMismatches;
    }
}

// LABELSST cells carry a 32-bit SST index at byte 6. BLANK cells have none. An index past the
// table sets error, and the cell is still kept with a null text.
void ReadCell(const Record& r, BiffWorkbook& book)
{
    BiffCell cell;
    cell.row = U16(r.payload, 0);
    cell.column = U16(r.payload, 2);
    cell.xf = U16(r.payload, 4);
    cell.blank = r.type == 0x0201;
    if (!cell.blank) {
        const quint32 index = U32(r.payload, 6);
        if (index >= quint32(book.sst.size()))
            book.error = QStringLiteral("string index outside the table");
        cell.text = book.sst.value(index);
    }
    book.cells.append(cell);
}

} // namespace

// An XF index beyond the list maps to 0xFFFF, which goes to the custom format lookup. Formats 0, 1
// and 49 are built in; others come from FORMAT records.
QString BiffWorkbook::FormatOf(const BiffCell& cell) const
{
    const quint16 format = xfFormats.value(cell.xf, 0xFFFF);
    switch (format) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 49: return QStringLiteral("@");
    default: return customFormats.value(format, QStringLiteral("?"));
    }
}

BiffWorkbook ReadBiff(const QByteArray& stream)
{
    BiffWorkbook book;
    const QList<Record> records = Records(stream, &book.largestPayload);
    QList<QByteArray> sstParts;
    QList<qsizetype> sstOffsets;
    QList<StringStart> starts;
    bool inSst = false;
    for (const Record& r : records) {
        const bool continues = inSst && r.type == 0x003C;
        // Reaching a record that is not CONTINUE ends the SST run. The strings are parsed here,
        // before this record is handled, so a following EXTSST sees the starts and later cells see
        // the table.
        if (inSst && !continues && !ReadSst(sstParts, sstOffsets, book, &starts))
            book.error = QStringLiteral("string table does not read back");
        inSst = r.type == 0x00FC || continues;
        if (inSst) {
            sstParts.append(r.payload);
            sstOffsets.append(r.offset);
        }
        book.continueRecords += continues ? 1 : 0;
        switch (r.type) {
        case 0x00FF: CheckExtSst(r.payload, starts, book); break;
        case 0x0042: book.codePage = U16(r.payload, 0); break;
        case 0x041E: {
            const int count = U16(r.payload, 2);
            book.customFormats.insert(U16(r.payload, 0), Chars(r.payload, 5, count, r.payload.at(4) & 1));
            break;
        }
        case 0x00E0: book.xfFormats.append(U16(r.payload, 2)); break;
        case 0x0085:
            book.sheetOffset = U32(r.payload, 0);
            book.sheetName = Chars(r.payload, 8, quint8(r.payload.at(6)), r.payload.at(7) & 1);
            break;
        case 0x0200:
            book.dimensionRows = U32(r.payload, 4);
            book.dimensionColumns = U16(r.payload, 10);
            break;
        case 0x00FD:
        case 0x0201: ReadCell(r, book); break;
        // Number, RK, inline label, formula and MULRK records are only counted.
        case 0x0203: case 0x027E: case 0x0204: case 0x0006: case 0x00BD: ++book.otherCellRecords; break;
        default: break;
        }
    }
    // A second pass is needed because BOUNDSHEET comes before the sheet. The offset must land on a
    // BOF whose substream type is worksheet.
    for (const Record& r : records) {
        if (r.offset == qsizetype(book.sheetOffset))
            book.sheetOffsetPointsAtBof = r.type == 0x0809 && U16(r.payload, 2) == 0x0010;
    }
    return book;
}
