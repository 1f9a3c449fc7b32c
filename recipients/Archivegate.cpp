#include "recipients/Archivegate.h"

#include "xlsxreader/Limits.h"
#include "xlsxreader/ZipRecords.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace archive_gate {
namespace {

using namespace zip_records;

// The file as the views read it: a request outside it fails here, before the reader sees it.
class Bytes
{
public:
    Bytes(std::int64_t size, const ArchiveGate::ReadAt& readAt)
        : size_(std::max<std::int64_t>(size, 0)), readAt_(readAt)
    {
    }
    std::int64_t Size() const { return size_; }
    bool At(std::int64_t position, void* buffer, std::uint32_t count) const
    {
        if (position < 0 || position > size_ || count > size_ - position)
            return false;
        return count == 0 || readAt_(position, buffer, count);
    }

private:
    std::int64_t size_;
    const ArchiveGate::ReadAt& readAt_;
};

// The members one view lists, against Tabulon's caps: each on its own and all of them together,
// within what the file's real size allows whatever the records say.
class Tally
{
public:
    explicit Tally(std::int64_t fileSize) : allowance_(tabulon_limits::ArchiveInflateAllowance(std::uint64_t(fileSize)))
    {
    }

    // Counts one more member; true once the view is past a bound.
    bool Past(std::uint16_t method, std::uint64_t compressedSize, std::uint64_t uncompressedSize)
    {
        if (++members_ > tabulon_limits::kMaxMembers)
            return true;
        // A stored member gives no more than its bytes in the file; it still counts in the total.
        if (method != kMethodStored
            && tabulon_limits::PastInflateBound(uncompressedSize, compressedSize, method == kMethodDeflate))
            return true;
        if (uncompressedSize > allowance_ - total_)
            return true;
        total_ += uncompressedSize;
        return false;
    }

private:
    std::uint64_t allowance_;
    std::uint64_t total_ = 0; // never past allowance_
    std::uint32_t members_ = 0;
};

struct LocalMember
{
    std::uint16_t method = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::int64_t dataOffset = 0;
};

// The sizes of a local header marked ZIP64, from its extra field; false when it has none.
bool ReadLocalZip64(const Bytes& file, std::int64_t extraAt, std::uint16_t extraLength, LocalMember& member)
{
    std::string extra(extraLength, '\0');
    std::string_view block;
    return file.At(extraAt, extra.data(), extraLength) && FindZip64Block(extra, block)
           && ReadLocalZip64Sizes(block, member.uncompressedSize, member.compressedSize);
}

// The member of the local header `h` at `at` as Tabulon reads it; nothing where its walk ends
// (a header that does not fit, sizes that follow the data, data past the file).
std::optional<LocalMember> ReadLocalMember(const Bytes& file, std::int64_t at, const unsigned char* h)
{
    const std::int64_t extraAt = at + kLocalHeaderSize + U16(h + 26);
    const std::uint16_t extraLength = U16(h + 28);
    LocalMember member{U16(h + 8), U32(h + 18), U32(h + 22), extraAt + extraLength};
    if (member.dataOffset > file.Size() || (U16(h + 6) & kFlagDataDescriptor))
        return std::nullopt;
    const bool zip64 = member.uncompressedSize == kZip64Marker || member.compressedSize == kZip64Marker;
    if (zip64 && !ReadLocalZip64(file, extraAt, extraLength, member))
        return std::nullopt;
    if (member.compressedSize > std::uint64_t(file.Size() - member.dataOffset))
        return std::nullopt;
    return member;
}

// The chain of local headers from the file's start, as Tabulon lists the members of an archive
// without data descriptors (and as a reader that streams the file meets them, end record or not).
// Each header is past the one before it, so the walk ends within the file.
bool LocalChainPast(const Bytes& file)
{
    Tally tally(file.Size());
    unsigned char h[kLocalHeaderSize];
    std::int64_t at = 0;
    while (file.At(at, h, sizeof h) && U32(h) == kLocalHeaderSignature) {
        const std::optional<LocalMember> member = ReadLocalMember(file, at, h);
        if (!member)
            return false;
        if (tally.Past(member->method, member->compressedSize, member->uncompressedSize))
            return true;
        at = member->dataOffset + std::int64_t(member->compressedSize);
    }
    return false;
}

// Python's zipfile looks for the end record one byte further back than Tabulon.
constexpr std::int64_t kPythonEndSearch = ArchiveGate::kMaxReadBytes;
static_assert(kPythonEndSearch >= tabulon_limits::kEndOfDirectorySearch);

// The last bytes of the file, where either looks for the end record; empty when it cannot hold
// one.
struct Tail
{
    std::vector<unsigned char> bytes;
    std::int64_t at = 0; // where they start in the file
};

Tail ReadTail(const Bytes& file)
{
    const std::int64_t length = std::min<std::int64_t>(file.Size(), kPythonEndSearch);
    Tail tail{std::vector<unsigned char>(std::size_t(std::max<std::int64_t>(length, 0))), file.Size() - length};
    if (length < kEndOfDirectorySize || !file.At(tail.at, tail.bytes.data(), std::uint32_t(length)))
        tail.bytes.clear();
    return tail;
}

// Where the end record (or the ZIP64 end record it locates) says the directory starts, the record
// taken as Tabulon takes it: as a reader that believes the offsets finds it.
std::optional<DirectoryPlace> DeclaredPlace(const Bytes& file, const Tail& tail)
{
    const std::int64_t skipped =
        std::max<std::int64_t>(std::int64_t(tail.bytes.size()) - tabulon_limits::kEndOfDirectorySearch, 0);
    DirectoryPlace place;
    const auto readAt = [&file](std::int64_t position, void* buffer, std::uint32_t count) {
        return file.At(position, buffer, count);
    };
    const auto declares = [&](std::int64_t position, const unsigned char* record) {
        return DeclaredDirectory(readAt, position, record, place);
    };
    if (FindEndRecord(tail.bytes.data() + skipped, std::int64_t(tail.bytes.size()) - skipped, file.Size(), declares)
        < 0)
        return std::nullopt;
    return place;
}

// The end record as Python's zipfile takes it: the record that ends the file without a comment,
// else the last signature in the tail, which must then hold a whole record (its comment may run
// past the file); its offset in the tail, or -1.
std::int64_t PythonEndRecord(const Tail& tail)
{
    const auto length = std::int64_t(tail.bytes.size());
    const unsigned char* bytes = tail.bytes.data();
    if (length >= kEndOfDirectorySize && U32(bytes + length - kEndOfDirectorySize) == kEndOfDirectorySignature
        && U16(bytes + length - 2) == 0)
        return length - kEndOfDirectorySize;
    for (std::int64_t i = length - 4; i >= 0; --i)
        if (U32(bytes + i) == kEndOfDirectorySignature)
            return i + kEndOfDirectorySize <= length ? i : -1;
    return -1;
}

// Where the end record's own position puts the directory: its declared size back from the record,
// or from the ZIP64 end record and locator right in front of it when they are there. Python's
// zipfile reads an archive so, whatever offset it declares, and so opens one with bytes in front.
std::optional<DirectoryPlace> PositionedPlace(const Bytes& file, const Tail& tail)
{
    const std::int64_t inTail = PythonEndRecord(tail);
    if (inTail < 0)
        return std::nullopt;
    const std::int64_t at = tail.at + inTail;
    std::int64_t end = at;
    std::uint64_t size = U32(tail.bytes.data() + inTail + 12);
    unsigned char zip64[kZip64EndSize + kZip64LocatorSize];
    if (file.At(at - std::int64_t(sizeof zip64), zip64, sizeof zip64) && U32(zip64) == kZip64EndSignature
        && U32(zip64 + kZip64EndSize) == kZip64LocatorSignature) {
        end = at - std::int64_t(sizeof zip64);
        size = U64(zip64 + 40);
    }
    if (size > std::uint64_t(end))
        return std::nullopt;
    return DirectoryPlace{end - std::int64_t(size), end};
}

// The sizes of a central header marked ZIP64, from its extra field as far as it lies before
// `end`. A value the field does not hold keeps the header's own 0xFFFFFFFF, as Python's zipfile
// reads a header without a ZIP64 block.
void ReadCentralZip64(const Bytes& file, std::int64_t extraAt, std::uint16_t extraLength, std::int64_t end,
                      std::uint64_t& uncompressedSize, std::uint64_t& compressedSize)
{
    std::string extra(std::size_t(std::clamp<std::int64_t>(end - extraAt, 0, extraLength)), '\0');
    std::string_view block;
    if (file.At(extraAt, extra.data(), std::uint32_t(extra.size())) && FindZip64Block(extra, block))
        ReadZip64Values(block, {uncompressedSize == kZip64Marker ? &uncompressedSize : nullptr,
                                compressedSize == kZip64Marker ? &compressedSize : nullptr});
}

// The central headers from the place's start, each starting before its end; the walk stops at the
// first that does not. Each header is past the one before it, so the walk ends there.
bool DirectoryPast(const Bytes& file, DirectoryPlace place)
{
    Tally tally(file.Size());
    unsigned char c[kCentralHeaderSize];
    std::int64_t at = place.start;
    while (at <= place.end - kCentralHeaderSize && file.At(at, c, sizeof c) && U32(c) == kCentralHeaderSignature) {
        const std::int64_t extraAt = at + kCentralHeaderSize + U16(c + 28);
        std::uint64_t compressedSize = U32(c + 20);
        std::uint64_t uncompressedSize = U32(c + 24);
        if (compressedSize == kZip64Marker || uncompressedSize == kZip64Marker)
            ReadCentralZip64(file, extraAt, U16(c + 30), place.end, uncompressedSize, compressedSize);
        if (tally.Past(U16(c + 10), compressedSize, uncompressedSize))
            return true;
        at = extraAt + U16(c + 30) + U16(c + 32);
    }
    return false;
}

} // namespace
} // namespace archive_gate

bool ArchiveGate::DeclaresPastBounds(std::int64_t fileSize, const ReadAt& readAt)
{
    using namespace archive_gate;
    const Bytes file(fileSize, readAt);
    if (LocalChainPast(file))
        return true;
    const Tail tail = ReadTail(file);
    const std::optional<zip_records::DirectoryPlace> declared = DeclaredPlace(file, tail);
    if (declared && DirectoryPast(file, *declared))
        return true;
    const std::optional<zip_records::DirectoryPlace> positioned = PositionedPlace(file, tail);
    return positioned && positioned != declared && DirectoryPast(file, *positioned);
}

bool ArchiveGate::DeclaresPastBounds(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto readAt = [&file](std::int64_t position, void* buffer, std::uint32_t count) {
        return file.seek(position) && file.read(static_cast<char*>(buffer), count) == qint64(count);
    };
    return DeclaresPastBounds(file.size(), readAt);
}

bool ArchiveGate::BytesDeclarePastBounds(std::string_view bytes)
{
    const auto readAt = [bytes](std::int64_t position, void* buffer, std::uint32_t count) {
        std::memcpy(buffer, bytes.data() + position, count);
        return true;
    };
    return DeclaresPastBounds(std::int64_t(bytes.size()), readAt);
}
