#pragma once

// The records of a ZIP archive as Tabulon reads them: their signatures and sizes, the fields
// that say a value lies in a ZIP64 extra field, and how the end record is found. Header-only,
// so that the program can judge an archive exactly as the reader does without linking it.
// Nothing here reads past the bytes it is given: every caller hands over a record it has read
// whole, and a reader for anything further.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace zip_records
{
inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
inline constexpr std::uint32_t kEndOfDirectorySignature = 0x06054B50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr std::int64_t kLocalHeaderSize = 30;
inline constexpr std::int64_t kCentralHeaderSize = 46;
inline constexpr std::int64_t kEndOfDirectorySize = 22;
inline constexpr std::int64_t kZip64EndSize = 56;
inline constexpr std::int64_t kZip64LocatorSize = 20;
inline constexpr std::uint16_t kZip64ExtraId = 0x0001;
inline constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF; // the value is in the ZIP64 extra field
inline constexpr std::uint16_t kFlagDataDescriptor = 1u << 3;
inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflate = 8;

inline std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t U64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
}

// The data of the ZIP64 extended-information block of an extra field; false when there is none.
// Blocks are walked by their lengths, each within the field.
inline bool FindZip64Block(std::string_view extra, std::string_view& block)
{
    while (extra.size() >= 4)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
        const std::uint16_t id = U16(p);
        const std::uint16_t length = U16(p + 2);
        if (length > extra.size() - 4)
            return false;
        if (id == kZip64ExtraId)
        {
            block = extra.substr(4, length);
            return true;
        }
        extra.remove_prefix(4 + std::size_t{length});
    }
    return false;
}

// Fills each field given, in order, with the next 64-bit value of the block; false when the
// block holds fewer. A header lists a value here exactly when its own field holds 0xFFFFFFFF.
inline bool ReadZip64Values(std::string_view block, std::initializer_list<std::uint64_t*> fields)
{
    for (std::uint64_t* field : fields)
    {
        if (!field)
            continue;
        if (block.size() < 8)
            return false;
        *field = U64(reinterpret_cast<const unsigned char*>(block.data()));
        block.remove_prefix(8);
    }
    return true;
}

// The sizes of a local header whose 32-bit fields hold the marker, from its ZIP64 block. A local
// header's block holds both sizes when it holds any; some writers give only the one marked.
inline bool ReadLocalZip64Sizes(std::string_view block, std::uint64_t& uncompressedSize,
                                std::uint64_t& compressedSize)
{
    const bool both = block.size() >= 16;
    return ReadZip64Values(block, {both || uncompressedSize == kZip64Marker ? &uncompressedSize : nullptr,
                                   both || compressedSize == kZip64Marker ? &compressedSize : nullptr});
}

// Where a central directory lies: its first header, and the record it ends before.
struct DirectoryPlace
{
    std::int64_t start = 0;
    std::int64_t end = 0;

    bool operator==(const DirectoryPlace&) const = default;
};

// The end record searched back from the end of the file over its last `tailLength` bytes (at
// most the record and the longest comment it may carry): the position of the last signature
// whose record fits, its comment within the file, and that `accept(position, record)` takes (a
// comment may hold the signature's bytes too); -1 when there is none.
template <class Accept>
std::int64_t FindEndRecord(const unsigned char* tail, std::int64_t tailLength, std::int64_t fileSize,
                           Accept&& accept)
{
    for (std::int64_t i = tailLength - kEndOfDirectorySize; i >= 0; --i)
    {
        const unsigned char* record = tail + i;
        const std::int64_t position = fileSize - tailLength + i;
        if (U32(record) != kEndOfDirectorySignature || U16(record + 20) > fileSize - position - kEndOfDirectorySize)
            continue;
        if (accept(position, record))
            return position;
    }
    return -1;
}

// The directory that the ZIP64 end record declares, found through the locator right in front of
// the end record at `endRecord`: the ZIP64 end record must lie before the locator, its directory
// before that. `readAt(position, buffer, count)` reads bytes of the file, false outside it.
template <class ReadAt>
bool LocatedZip64Directory(ReadAt&& readAt, std::int64_t endRecord, DirectoryPlace& place)
{
    const std::int64_t locatorAt = endRecord - kZip64LocatorSize;
    unsigned char locator[kZip64LocatorSize];
    if (locatorAt < 0 || !readAt(locatorAt, locator, std::uint32_t{sizeof locator}) ||
        U32(locator) != kZip64LocatorSignature)
        return false;
    const std::uint64_t recordAt = U64(locator + 8);
    unsigned char record[kZip64EndSize];
    if (locatorAt < kZip64EndSize || recordAt > static_cast<std::uint64_t>(locatorAt - kZip64EndSize) ||
        !readAt(static_cast<std::int64_t>(recordAt), record, std::uint32_t{sizeof record}) ||
        U32(record) != kZip64EndSignature)
        return false;
    const std::uint64_t directoryAt = U64(record + 48);
    if (directoryAt > recordAt)
        return false;
    place = {static_cast<std::int64_t>(directoryAt), static_cast<std::int64_t>(recordAt)};
    return true;
}

// The directory that the end record at `endRecord` declares, through the ZIP64 end record when
// there is one; false when it does not lie before the record.
template <class ReadAt>
bool DeclaredDirectory(ReadAt&& readAt, std::int64_t endRecord, const unsigned char* record, DirectoryPlace& place)
{
    if (LocatedZip64Directory(readAt, endRecord, place))
        return true;
    if (U32(record + 16) > endRecord)
        return false;
    place = {U32(record + 16), endRecord};
    return true;
}
} // namespace zip_records
