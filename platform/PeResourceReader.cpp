/*
 * Reads a Windows PE image held whole in memory and finds named entries of the RCDATA resource
 * type. Open reads the file up to just past kMaxFileSize and hands it to OpenData. OpenData checks
 * the DOS, PE and optional headers, loads the section table and locates the resource directory's
 * bytes within their section; any failure goes through Fail. The lookups walk the resource tree
 * three levels deep (type, name, language), take the first language's data entry, and map its RVA
 * through the sections back to a file offset. Field reads go through ReadU16 and ReadU32, which
 * refuse any range past the buffer.
 */
#include "PeResourceReader.h"

#include "CodeSite.h"

#include <QFile>

#include <algorithm>

namespace {

// Field offsets of the PE format, as laid down by the format itself.
constexpr std::uint64_t kDosHeaderSize = 64;
// e_lfanew, the 32-bit offset of the PE signature inside the DOS header.
constexpr std::uint64_t kDosLfanew = 0x3C;
constexpr std::uint64_t kCoffHeaderSize = 20;
// The optional header's first field tells PE32 from PE32+; any other value fails the parse.
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr unsigned kMaxSections = 96; // the format's own limit
// The resource table is the third data directory.
constexpr unsigned kResourceDirectoryIndex = 2;
constexpr std::uint64_t kResDirHeaderSize = 16;
constexpr std::uint64_t kResDirEntrySize = 8;
constexpr std::uint64_t kResDataEntrySize = 16;
// In a resource directory entry, a set high bit makes the name an offset to a string and the
// target an offset to a subdirectory. Otherwise the name is a numeric id and the target points at
// a data entry.
constexpr std::uint32_t kHighBit = 0x80000000u;

} // namespace

// Leaves the reader closed and empty, so a failed OpenData never keeps the previous file's data or
// sections. It always returns false, for use in return statements.
bool PeResourceReader::Fail(const QString& why)
{
    m_error = why;
    m_open = false;
    m_data.clear();
    m_sections.clear();
    m_hasResources = false;
    CodeSite::SendWarning(QStringLiteral("PeResourceReader: ") + why);
    return false;
}

bool PeResourceReader::Open(const QString& path)
{
    CodeSiteMethod guard("PeResourceReader::Open");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    if (size > kMaxFileSize)
        return Fail(QStringLiteral("%1 is too large for a resource library").arg(path));
    // As much as the file holds and one byte more, so that a file grown past the limit since
    // is still caught: a read makes room for all it is asked for first, and 64 MB of fresh
    // memory for every picture taken from the library cost milliseconds each.
    const QByteArray data = file.read(std::min(size, kMaxFileSize) + 1);
    // Only a device error fails here; a read that returned less data is left for the parse to
    // judge.
    if (file.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return OpenData(data);
}

bool PeResourceReader::OpenData(const QByteArray& data)
{
    CodeSiteMethod guard("PeResourceReader::OpenData");
    m_error.clear();
    m_sections.clear();
    m_hasResources = false;
    m_open = false;
    // Open passes at most the limit plus one byte, so a file that grew past the limit after its
    // size was taken fails this check.
    if (data.size() > kMaxFileSize)
        return Fail(QStringLiteral("data too large for a resource library"));
    m_data = data;
    if (!ParseHeaders())
        return false;
    m_open = true;
    return true;
}

bool PeResourceReader::ReadU16(std::uint64_t offset, std::uint16_t* value) const
{
    // Written as two comparisons so that offset plus 2 cannot overflow. Fields are little-endian,
    // as the format stores them.
    if (offset > static_cast<std::uint64_t>(m_data.size()) || m_data.size() - offset < 2)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData()) + offset;
    *value = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return true;
}

bool PeResourceReader::ReadU32(std::uint64_t offset, std::uint32_t* value) const
{
    if (offset > static_cast<std::uint64_t>(m_data.size()) || m_data.size() - offset < 4)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData()) + offset;
    *value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return true;
}

bool PeResourceReader::ParseHeaders()
{
    const auto size = static_cast<std::uint64_t>(m_data.size());
    // The 64-byte minimum puts both "MZ" bytes and the field at bytes 60 to 63 inside the buffer,
    // so the ReadU32 below, whose result is not tested, always reads a value.
    if (size < kDosHeaderSize || m_data.at(0) != 'M' || m_data.at(1) != 'Z')
        return Fail(QStringLiteral("no DOS header"));
    std::uint32_t peOffset = 0;
    ReadU32(kDosLfanew, &peOffset);
    // Requires room for the 4-byte signature and the whole 20-byte COFF header. That also covers
    // the two ReadU16 calls at coff+2 and coff+16.
    if (peOffset > size || size - peOffset < 4 + kCoffHeaderSize
        || m_data.mid(peOffset, 4) != QByteArray("PE\0\0", 4))
        return Fail(QStringLiteral("no PE signature"));

    const std::uint64_t coff = std::uint64_t(peOffset) + 4;
    std::uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
    ReadU16(coff + 2, &sectionCount);
    ReadU16(coff + 16, &optionalSize);
    const std::uint64_t optional = coff + kCoffHeaderSize;
    if (!ReadU16(optional, &magic) || (magic != kMagicPe32 && magic != kMagicPe32Plus))
        return Fail(QStringLiteral("unknown optional header"));

    // The data directories follow the fixed part of the optional header, whose size
    // depends on the format; all of them must lie inside the declared optional header.
    const std::uint64_t countField = optional + (magic == kMagicPe32 ? 92 : 108);
    // For PE32 with the optional header at 0x98, the count is at 0xF4 and the first directory at
    // 0xF8. Each directory is 8 bytes: an RVA, then a size.
    const std::uint64_t directories = countField + 4;
    std::uint32_t directoryCount = 0;
    if (!ReadU32(countField, &directoryCount) || directories > optional + optionalSize)
        return Fail(QStringLiteral("optional header cut short"));
    // Counts the 8-byte slots that the declared optional header size leaves room for, and cuts the
    // count field to it. A header claiming 16 directories with room for only 2 yields 2, so no
    // resource directory is read and the file opens without resources.
    const std::uint64_t declaredDirs = (optional + optionalSize - directories) / 8;
    directoryCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(directoryCount, declaredDirs));

    // The section table starts right after the declared optional header, whatever its size.
    if (!ReadSections(optional + optionalSize, sectionCount))
        return false;

    std::uint32_t rsrcRva = 0, rsrcDirSize = 0;
    if (directoryCount > kResourceDirectoryIndex) {
        const std::uint64_t entry = directories + 8 * kResourceDirectoryIndex;
        if (!ReadU32(entry, &rsrcRva) || !ReadU32(entry + 4, &rsrcDirSize))
            return Fail(QStringLiteral("data directories cut short"));
    }
    if (rsrcRva == 0)
        return true; // a PE file without resources: valid, but holds nothing
    // The resource directory may extend to the end of the section that holds it.
    for (const Section& s : m_sections) {
        // Sections are tried in table order, and the first one whose readable bytes hold the RVA
        // wins.
        if (rsrcRva < s.virtualAddress || s.rawOffset > size)
            continue;
        const std::uint64_t within = std::uint64_t(rsrcRva) - s.virtualAddress;
        // A virtual size of 0 lets the raw size count alone. For example, RVA 0x3000 in a section
        // at VA 0x3000, raw offset 0x1200, raw size 0x800 and virtual size 0x600 gives offset
        // 0x1200 and a size of 0x600, if the file reaches that far.
        std::uint64_t avail = s.virtualSize ? std::min(s.rawSize, s.virtualSize) : s.rawSize;
        avail = std::min<std::uint64_t>(avail, size - s.rawOffset);
        if (within >= avail)
            continue;
        m_rsrcOffset = s.rawOffset + within;
        // avail never exceeds a 32-bit field, so the cast keeps the value.
        m_rsrcSize = static_cast<std::uint32_t>(avail - within);
        m_hasResources = true;
        return true;
    }
    // A resource RVA that no section holds fails the whole open, not just the resource lookups.
    return Fail(QStringLiteral("resource directory outside every section"));
}

bool PeResourceReader::ReadSections(std::uint64_t tableOffset, unsigned count)
{
    // Checked before any read, so a header count as high as 65535 never drives the loop.
    if (count > kMaxSections)
        return Fail(QStringLiteral("too many sections"));
    const auto size = static_cast<std::uint64_t>(m_data.size());
    // Division instead of multiplication keeps the size test free of overflow. After it, every
    // section field read below lies inside the buffer.
    if (tableOffset > size || (size - tableOffset) / kSectionHeaderSize < count)
        return Fail(QStringLiteral("section table cut short"));
    for (unsigned i = 0; i < count; ++i) {
        // i times 40 stays small, because count is at most 96.
        const std::uint64_t at = tableOffset + i * kSectionHeaderSize;
        Section s{};
        ReadU32(at + 8, &s.virtualSize);
        ReadU32(at + 12, &s.virtualAddress);
        ReadU32(at + 16, &s.rawSize);
        ReadU32(at + 20, &s.rawOffset);
        // Sections whose raw data lies beyond the end of the file are cut to what is
        // there; one that starts past the end holds nothing readable.
        if (s.rawOffset > size)
            s.rawSize = 0;
        m_sections.append(s);
    }
    return true;
}

// Maps an RVA only when the whole range of length bytes lies inside one section's readable bytes;
// the first such section in table order is used.
bool PeResourceReader::MapRva(std::uint32_t rva, std::uint32_t length, std::uint64_t* fileOffset) const
{
    const auto size = static_cast<std::uint64_t>(m_data.size());
    for (const Section& s : m_sections) {
        if (rva < s.virtualAddress)
            continue;
        const std::uint64_t within = std::uint64_t(rva) - s.virtualAddress;
        std::uint64_t avail = s.virtualSize ? std::min(s.rawSize, s.virtualSize) : s.rawSize;
        if (s.rawOffset > size)
            continue;
        avail = std::min<std::uint64_t>(avail, size - s.rawOffset);
        // within equal to avail passes only for a zero length.
        if (within > avail || avail - within < length)
            continue;
        *fileOffset = s.rawOffset + within;
        return true;
    }
    return false;
}

// dirOffset is relative to the resource region. With a 0x600-byte region and a directory at 0x10,
// at most (0x600 - 0x10 - 16) / 8 = 188 entries fit, and all of them must fit before any is read.
bool PeResourceReader::ReadDirectory(std::uint32_t dirOffset, QList<Entry>* entries) const
{
    // Cleared first, so a failed read leaves no entries from an earlier call.
    entries->clear();
    if (dirOffset > m_rsrcSize || m_rsrcSize - dirOffset < kResDirHeaderSize)
        return false;
    std::uint16_t named = 0, ids = 0;
    ReadU16(m_rsrcOffset + dirOffset + 12, &named);
    ReadU16(m_rsrcOffset + dirOffset + 14, &ids);
    const std::uint64_t count = std::uint64_t(named) + ids;
    if ((m_rsrcSize - dirOffset - kResDirHeaderSize) / kResDirEntrySize < count)
        return false;
    entries->reserve(static_cast<qsizetype>(count));
    const std::uint64_t first = m_rsrcOffset + dirOffset + kResDirHeaderSize;
    for (std::uint64_t i = 0; i < count; ++i) {
        Entry e{};
        ReadU32(first + i * kResDirEntrySize, &e.name);
        ReadU32(first + i * kResDirEntrySize + 4, &e.target);
        entries->append(e);
    }
    return true;
}

bool PeResourceReader::FindRcDataDirectory(std::uint32_t* dirOffset) const
{
    if (!m_open || !m_hasResources)
        return false;
    QList<Entry> types;
    if (!ReadDirectory(0, &types))
        return false;
    for (const Entry& e : types) {
        // Only an id entry equal to kRtRcData that points to a subdirectory counts; the first one
        // in the type directory is used.
        if (!(e.name & kHighBit) && e.name == kRtRcData && (e.target & kHighBit)) {
            *dirOffset = e.target & ~kHighBit;
            return true;
        }
    }
    return false;
}

// A name is a 16-bit count followed by that many UTF-16 units, at an offset inside the resource
// region.
bool PeResourceReader::ReadEntryName(const Entry& entry, QString* name) const
{
    if (!(entry.name & kHighBit))
        return false; // an entry addressed by number, not by name
    const std::uint32_t at = entry.name & ~kHighBit;
    std::uint16_t length = 0;
    if (at > m_rsrcSize || m_rsrcSize - at < 2 || !ReadU16(m_rsrcOffset + at, &length))
        return false;
    // With 10 bytes left after the count, up to 5 units fit; a count of 6 fails.
    if ((m_rsrcSize - at - 2) / 2 < length)
        return false;
    QString text(length, Qt::Uninitialized);
    for (std::uint16_t i = 0; i < length; ++i) {
        std::uint16_t unit = 0;
        ReadU16(m_rsrcOffset + at + 2 + 2 * i, &unit);
        // Units are copied as they are, lone surrogates included.
        text[i] = QChar(unit);
    }
    *name = text;
    return true;
}

bool PeResourceReader::ReadFirstLanguage(const Entry& nameEntry, QByteArray* bytes) const
{
    // The name entry must lead to a language subdirectory.
    if (!(nameEntry.target & kHighBit))
        return false;
    QList<Entry> languages;
    if (!ReadDirectory(nameEntry.target & ~kHighBit, &languages) || languages.isEmpty())
        return false;
    // Only the first language is read; other languages of the same name are never reached.
    const Entry& language = languages.constFirst();
    if (language.target & kHighBit)
        return false; // a fourth level does not exist in a sound file
    const std::uint32_t at = language.target;
    // A data entry holds the data's RVA, then its size. The data lies elsewhere in the image, so
    // it is mapped through the sections rather than through the resource region.
    if (at > m_rsrcSize || m_rsrcSize - at < kResDataEntrySize)
        return false;
    std::uint32_t rva = 0, length = 0;
    ReadU32(m_rsrcOffset + at, &rva);
    ReadU32(m_rsrcOffset + at + 4, &length);
    std::uint64_t offset = 0;
    if (!MapRva(rva, length, &offset))
        return false;
    *bytes = m_data.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
    return true;
}

bool PeResourceReader::FindRcData(const QString& name, QByteArray* bytes) const
{
    CodeSiteMethod guard("PeResourceReader::FindRcData");
    std::uint32_t dir = 0;
    QList<Entry> entries;
    if (!FindRcDataDirectory(&dir) || !ReadDirectory(dir, &entries))
        return false;
    for (const Entry& e : entries) {
        QString entryName;
        // Names compare without regard to case. The first match answers even when its data cannot
        // be read, and later entries of the same name are not tried.
        if (ReadEntryName(e, &entryName) && entryName.compare(name, Qt::CaseInsensitive) == 0)
            return ReadFirstLanguage(e, bytes);
    }
    return false;
}

bool PeResourceReader::HasRcData(const QString& name) const
{
    QByteArray ignored;
    // Reads the data to confirm that it maps, so an entry whose data lies outside every section
    // counts as absent.
    return FindRcData(name, &ignored);
}

QStringList PeResourceReader::RcDataNames() const
{
    CodeSiteMethod guard("PeResourceReader::RcDataNames");
    QStringList names;
    std::uint32_t dir = 0;
    QList<Entry> entries;
    if (!FindRcDataDirectory(&dir) || !ReadDirectory(dir, &entries))
        return names;
    for (const Entry& e : entries) {
        QString entryName;
        // Entries addressed by number are skipped. Names come in directory order, duplicates
        // included.
        if (ReadEntryName(e, &entryName))
            names.append(entryName);
    }
    return names;
}
