/*
 * Provides read-only files over an IReadFile and the ZIP and gzip archives built on them. There is
 * a plain disk file, a window into another file, a memory block, and an inflater that holds one
 * DEFLATE member to its declared size. CZipReader finds the end record, walks the local headers
 * from offset 0, and switches to the central directory when a member's sizes follow its data. It
 * records each member in members_ and in its CFileList base, and opening a member charges its size
 * to a total budget. A gzip file becomes a single member. CZipArchive searches its archives in
 * order, tries its loaders newest first, and falls back to a file on disk.
 */
#include "xlsxreader/ZipArchive.h"

#include "xlsxreader/Limits.h"
#include "xlsxreader/ZipRecords.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace io
{
namespace
{
using namespace zip_records;

// Bits of the gzip header's flag byte, each marking an optional field after the fixed ten bytes.
constexpr std::uint8_t kGzipExtra = 1u << 2;
constexpr std::uint8_t kGzipName = 1u << 3;
constexpr std::uint8_t kGzipComment = 1u << 4;
constexpr std::uint8_t kGzipHeaderCrc = 1u << 1;
// The most compressed input an inflater reads at once: 256 KiB.
constexpr std::uint32_t kInflateChunk = 256u << 10;

// Folds only the ASCII letters, so other bytes of a UTF-8 name compare exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithNoCase(std::string_view text, std::string_view tail)
{
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (LowerAscii(text[text.size() - tail.size() + i]) != LowerAscii(tail[i]))
            return false;
    return true;
}

struct NormalizedName
{
    std::string full; // "\" turned into "/", trailing "/" dropped
    bool directory = false;
};

// Turns "xl\\worksheets\\" into "xl/worksheets" with directory set. A single trailing slash is
// dropped.
NormalizedName Normalize(std::string_view path)
{
    NormalizedName n;
    n.full.assign(path);
    std::replace(n.full.begin(), n.full.end(), '\\', '/');
    if (!n.full.empty() && n.full.back() == '/')
    {
        n.directory = true;
        n.full.pop_back();
    }
    return n;
}

// "xl/a.xml" gives "a.xml". A name without '/' is returned whole.
std::string BareName(const std::string& full)
{
    const std::size_t slash = full.rfind('/');
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

// The 'd' or 'f' prefix keeps a directory and a file of the same name apart. Lowercasing makes
// every lookup case-insensitive whatever ignoreCase_ says. A file "Xl/A.xml" gets the key
// "fxl/a.xml".
std::string IndexKey(std::string_view name, bool directory)
{
    std::string key(1, directory ? 'd' : 'f');
    key.reserve(name.size() + 1);
    for (char c : name)
        key.push_back(LowerAscii(c));
    return key;
}
} // namespace

// ---------------------------------------------------------------------------------- CReadFile

CReadFile::CReadFile(std::string name) : name_(std::move(name))
{
    // An empty name opens nothing, so file_ stays null and every read returns 0.
    if (name_.empty())
        return;
    file_ = std::fopen(name_.c_str(), "rb");
    if (!file_)
        return;
    // The size comes from seeking to the end. A stream that cannot seek or report its position is
    // closed, so only files of known size stay open.
    if (std::fseek(file_, 0, SEEK_END) == 0)
    {
        const long end = std::ftell(file_);
        if (end >= 0 && std::fseek(file_, 0, SEEK_SET) == 0)
        {
            size_ = end;
            return;
        }
    }
    std::fclose(file_); // not a seekable regular file
    file_ = nullptr;
}

CReadFile::~CReadFile()
{
    if (file_)
        std::fclose(file_);
}

// Capped at the bytes left and at INT32_MAX, so the int result cannot overflow. position_ is
// tracked here rather than asked of the stream.
int CReadFile::Read(void* buffer, std::uint32_t count)
{
    if (!file_ || !buffer)
        return 0;
    const std::int64_t left = size_ - position_;
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>({static_cast<std::int64_t>(count), left, INT32_MAX}));
    if (want == 0)
        return 0;
    const std::size_t got = std::fread(buffer, 1, want, file_);
    position_ += static_cast<std::int64_t>(got);
    return static_cast<int>(got);
}

// Any target from 0 to size_ is accepted, the end included. Anything else leaves the position
// unchanged.
bool CReadFile::Seek(std::int64_t position, bool relative)
{
    if (!file_)
        return false;
    const std::int64_t target = relative ? position_ + position : position;
    if (target < 0 || target > size_)
        return false;
    if (std::fseek(file_, static_cast<long>(target), SEEK_SET) != 0)
        return false;
    position_ = target;
    return true;
}

// ----------------------------------------------------------------------------- CLimitReadFile

CLimitReadFile::CLimitReadFile(std::string name, std::shared_ptr<IReadFile> file,
                               std::int64_t start, std::int64_t length)
    : name_(std::move(name)), file_(std::move(file))
{
    // Both bounds are clamped into the file. With a 100-byte file, start 90 and length 50 give the
    // window 90 to 100.
    const std::int64_t size = file_ ? file_->Size() : 0;
    start_ = std::clamp<std::int64_t>(start, 0, size);
    end_ = start_ + std::clamp<std::int64_t>(length, 0, size - start_);
}

int CLimitReadFile::Read(void* buffer, std::uint32_t count)
{
    if (!file_ || start_ + position_ >= end_)
        return 0;
    const std::int64_t left = end_ - (start_ + position_);
    const auto want = static_cast<std::uint32_t>(std::min<std::int64_t>(count, left));
    // The underlying file is shared with other windows and inflaters, so it is sought before every
    // read rather than trusted to be where this window left it.
    if (!file_->Seek(start_ + position_))
        return 0;
    const int got = file_->Read(buffer, want);
    position_ += got;
    return got;
}

// A target outside the window is clamped to its nearer end instead of being refused, so this Seek
// always succeeds.
bool CLimitReadFile::Seek(std::int64_t position, bool relative)
{
    const std::int64_t target = relative ? position_ + position : position;
    position_ = std::clamp<std::int64_t>(target, 0, end_ - start_);
    return true;
}

// -------------------------------------------------------------------------------- CMemoryFile

CMemoryFile::CMemoryFile(std::unique_ptr<char[]> memory, std::int64_t length, std::string name)
    : owned_(std::move(memory)), data_(owned_.get()), length_(length), name_(std::move(name))
{
}

// Does not take ownership, so the memory must outlive this file.
CMemoryFile::CMemoryFile(const void* memory, std::int64_t length, std::string name)
    : data_(static_cast<const char*>(memory)), length_(length), name_(std::move(name))
{
}

int CMemoryFile::Read(void* buffer, std::uint32_t count)
{
    if (!buffer || position_ >= length_)
        return 0;
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>({static_cast<std::int64_t>(count), length_ - position_, INT32_MAX}));
    std::memcpy(buffer, data_ + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return static_cast<int>(n);
}

bool CMemoryFile::Seek(std::int64_t position, bool relative)
{
    const std::int64_t target = relative ? position_ + position : position;
    if (target < 0 || target > length_)
        return false;
    position_ = target;
    return true;
}

// --------------------------------------------------------------------------- CInflateReadFile

CInflateReadFile::CInflateReadFile(std::string name, std::shared_ptr<IReadFile> archive,
                                   std::int64_t dataOffset, std::uint64_t compressedSize,
                                   std::uint64_t size)
    : name_(std::move(name)), archive_(std::move(archive)), dataOffset_(dataOffset),
      compressedSize_(compressedSize), size_(static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX))),
      inputAt_(dataOffset), inputLeft_(compressedSize), z_(std::make_unique<z_stream>())
{
    // The input buffer is no larger than the compressed data: at least one byte and at most 256
    // KiB. A 1,000-byte member gets a 1,000-byte buffer.
    inputCapacity_ = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(compressedSize, 1, kInflateChunk));
    input_.reset(new (std::nothrow) unsigned char[inputCapacity_]);
    // In zlib, a negative window size means raw DEFLATE with no header, as ZIP stores it. open_
    // stays false when allocation or initialisation fails, and the destructor then skips
    // inflateEnd.
    open_ = archive_ && input_ && inflateInit2(z_.get(), -MAX_WBITS) == Z_OK;
}

CInflateReadFile::~CInflateReadFile()
{
    if (open_)
        inflateEnd(z_.get());
}

// Only the current position or a rewind to 0 is possible, since DEFLATE cannot be entered midway.
// A rewind resets the inflater, restarts input at the member's data and clears an earlier failure.
bool CInflateReadFile::Seek(std::int64_t position, bool relative)
{
    const std::int64_t target = relative ? position_ + position : position;
    if (target == position_)
        return true;
    if (target != 0 || !open_ || inflateReset(z_.get()) != Z_OK)
        return false;
    position_ = 0;
    inputAt_ = dataOffset_;
    inputLeft_ = compressedSize_;
    z_->avail_in = 0;
    failed_ = false;
    return true;
}

// Reads the next compressed bytes when the inflater has used up the last ones. False when
// they cannot be read.
bool CInflateReadFile::FeedInput()
{
    // Returns true even when no input is left, so that inflate itself reports the end or a cut-off
    // stream.
    if (z_->avail_in > 0 || inputLeft_ == 0)
        return true;
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(inputLeft_, inputCapacity_));
    // The archive file is shared, so it is sought before each read.
    if (!archive_->Seek(inputAt_))
        return false;
    const int got = archive_->Read(input_.get(), want);
    if (got <= 0)
        return false;
    inputAt_ += got;
    inputLeft_ -= static_cast<std::uint64_t>(got);
    z_->next_in = input_.get();
    z_->avail_in = static_cast<uInt>(got);
    return true;
}

// At the declared size: the DEFLATE stream must end here, with no byte more.
bool CInflateReadFile::EndsHere()
{
    // Asks for a single byte. If inflate produces one, the member is longer than declared.
    // Z_STREAM_END with nothing produced means it ends exactly here.
    unsigned char extra;
    for (;;)
    {
        z_->next_out = &extra;
        z_->avail_out = 1;
        if (!FeedInput())
            return false;
        const int status = inflate(z_.get(), Z_NO_FLUSH);
        if (z_->avail_out == 0)
            return false;
        if (status == Z_STREAM_END)
            return true;
        // Z_BUF_ERROR only means no progress, which is tolerated while input remains. With all
        // input used, the compressed data ends early.
        if (status != Z_OK && (status != Z_BUF_ERROR || (z_->avail_in == 0 && inputLeft_ == 0)))
            return false;
    }
}

// Never asks for more than size_ - position_ bytes, so output cannot pass the declared size
// unnoticed. After any failure, failed_ makes every read return 0 until a rewind.
int CInflateReadFile::Read(void* buffer, std::uint32_t count)
{
    if (!open_ || failed_ || !buffer)
        return 0;
    const auto want = static_cast<std::uint32_t>(std::min<std::int64_t>(
        {static_cast<std::int64_t>(count), size_ - position_, INT32_MAX}));
    if (want == 0)
        return 0;
    z_->next_out = static_cast<Bytef*>(buffer);
    z_->avail_out = want;
    bool ended = false;
    while (z_->avail_out > 0)
    {
        if (!FeedInput())
        {
            failed_ = true;
            return 0;
        }
        const int status = inflate(z_.get(), Z_NO_FLUSH);
        if (status == Z_STREAM_END)
        {
            ended = true;
            break;
        }
        // No progress and no input left: the compressed data ends before the stream does.
        if (status != Z_OK && (status != Z_BUF_ERROR || (z_->avail_in == 0 && inputLeft_ == 0)))
        {
            failed_ = true;
            return 0;
        }
    }
    const std::uint32_t produced = want - z_->avail_out;
    const bool atEnd = position_ + produced == size_;
    // With a declared size of 100, a stream ending after 90 bytes fails here. A read that reaches
    // 100 without the stream's end must pass EndsHere.
    if ((ended && !atEnd) || (atEnd && !ended && !EndsHere()))
    {
        failed_ = true; // shorter or longer than declared
        return 0;
    }
    position_ += produced;
    return static_cast<int>(produced);
}

// ---------------------------------------------------------------------------------- CFileList

CFileList::CFileList(std::string basePath, bool ignoreCase, bool ignorePaths)
    : ignorePaths_(ignorePaths), ignoreCase_(ignoreCase), basePath_(std::move(basePath))
{
    // Stored with forward slashes, so RemoveArchiveByName must be given '/' as well.
    std::replace(basePath_.begin(), basePath_.end(), '\\', '/');
}

// An index out of range gives a reference to empty_ rather than failing.
const std::string& CFileList::NameAt(int index) const
{
    return InRange(index) ? entries_[index].Name : empty_;
}

const std::string& CFileList::FullNameAt(int index) const
{
    return InRange(index) ? entries_[index].FullName : empty_;
}

std::uint64_t CFileList::SizeAt(int index) const { return InRange(index) ? entries_[index].Size : 0; }

std::int64_t CFileList::OffsetAt(int index) const
{
    return InRange(index) ? entries_[index].Offset : 0;
}

int CFileList::IdAt(int index) const { return InRange(index) ? entries_[index].Id : 0; }

bool CFileList::IsDirectoryAt(int index) const
{
    return InRange(index) && entries_[index].IsDirectory;
}

// The stored names are case-folded only when ignoreCase_ is set, but both index keys are always
// lowercased. An id of 0 means the entry's own index.
int CFileList::AddEntry(std::string_view fullPath, std::int64_t offset, std::uint64_t size,
                        bool directory, int id)
{
    NormalizedName n = Normalize(fullPath);
    if (ignoreCase_)
        std::transform(n.full.begin(), n.full.end(), n.full.begin(), LowerAscii);
    FileListEntry entry;
    entry.Name = BareName(n.full);
    entry.FullName = n.full;
    entry.Size = size;
    entry.Id = id != 0 ? id : Count();
    entry.Offset = offset;
    entry.IsDirectory = directory || n.directory;
    const int index = Count();
    byFullName_.emplace(IndexKey(entry.FullName, entry.IsDirectory), index);
    byName_.emplace(IndexKey(entry.Name, entry.IsDirectory), index);
    entries_.push_back(std::move(entry));
    return index;
}

// Tries the full path first. Only with ignorePaths_ does it fall back to the bare name, so
// "data/Book.XML" can find "book.xml" stored at any path.
int CFileList::Find(std::string_view name, bool directory) const
{
    const NormalizedName n = Normalize(name);
    const bool isDirectory = directory || n.directory;
    if (auto it = byFullName_.find(IndexKey(n.full, isDirectory)); it != byFullName_.end())
        return it->second;
    if (ignorePaths_)
        if (auto it = byName_.find(IndexKey(BareName(n.full), isDirectory)); it != byName_.end())
            return it->second;
    return -1;
}

// Empties the list and both indexes together, so indexes never point at removed entries.
void CFileList::ClearEntries()
{
    entries_.clear();
    byFullName_.clear();
    byName_.clear();
}

void CFileList::SetSizeAt(int index, std::uint64_t size)
{
    if (InRange(index))
        entries_[index].Size = size;
}

// --------------------------------------------------------------------------------- CZipReader

CZipReader::CZipReader(std::shared_ptr<IReadFile> file, bool ignoreCase, bool ignorePaths,
                       bool isGzip, std::uint64_t maxHandedOut)
    : CFileList(file ? file->Name() : std::string(), ignoreCase, ignorePaths),
      file_(std::move(file)), isGzip_(isGzip), maxHandedOut_(maxHandedOut)
{
    if (!file_)
        return;
    // A budget of zero means one derived from the archive's size.
    if (maxHandedOut_ == 0)
        maxHandedOut_ = tabulon_limits::ArchiveInflateAllowance(static_cast<std::uint64_t>(file_->Size()));
    if (isGzip_)
    {
        ScanGzipMember();
        return;
    }
    // A file cut short has lost its end record: its members are not to be trusted.
    if (!FindEndOfDirectory())
    {
        damaged_ = true;
        return;
    }
    // Walks the local headers from offset 0. Each Added leaves the file at the next header.
    file_->Seek(0);
    Scan scan;
    while ((scan = ScanLocalHeader(false)) == Scan::Added)
    {
    }
    if (scan == Scan::Damaged)
        damaged_ = true;
}

// Written as count > size - position so the sum cannot overflow. Both the read and its full length
// must succeed.
bool CZipReader::ReadAt(std::int64_t position, void* buffer, std::uint32_t count)
{
    if (position < 0 || position > file_->Size() || count > file_->Size() - position)
        return false;
    return file_->Seek(position) && file_->Read(buffer, count) == static_cast<int>(count);
}

bool CZipReader::ReadExtra(std::int64_t position, std::uint16_t length, std::string& extra)
{
    extra.resize(length);
    return ReadAt(position, extra.data(), length);
}

// When called from the central directory scan, ignoreDescriptorFlag is set: the sizes are left for
// the caller to overwrite, and neither the data descriptor, the Zip64 sizes, the bounds of the
// data nor the next position is handled here.
CZipReader::Scan CZipReader::ScanLocalHeader(bool ignoreDescriptorFlag)
{
    const std::int64_t headerAt = file_->Position();
    unsigned char h[kLocalHeaderSize];
    // A position without a local header signature ends the walk without damage, as when the
    // central directory is reached.
    if (!ReadAt(headerAt, h, sizeof h) || U32(h) != kLocalHeaderSignature)
        return Scan::End;
    ZipEntry entry;
    entry.flags = U16(h + 6);
    entry.method = U16(h + 8);
    entry.crc32 = U32(h + 14);
    entry.compressedSize = U32(h + 18);
    entry.uncompressedSize = U32(h + 22);
    const std::uint16_t nameLength = U16(h + 26);  // lengths are unsigned: at most 65,535
    const std::uint16_t extraLength = U16(h + 28);

    std::string name(nameLength, '\0');
    if (!ReadAt(headerAt + kLocalHeaderSize, name.data(), nameLength))
        return Scan::Damaged;
    const std::int64_t extraAt = headerAt + kLocalHeaderSize + nameLength;
    entry.dataOffset = extraAt + extraLength;
    if (entry.dataOffset > file_->Size())
        return Scan::Damaged;

    // ScanCentralDirectory empties everything gathered so far and adds every member again from the
    // directory. End then stops the constructor's loop, and damage is reported through damaged_.
    if (!ignoreDescriptorFlag && (entry.flags & kFlagDataDescriptor))
    {
        // The sizes follow the data: the central directory lists the members instead.
        ScanCentralDirectory();
        return Scan::End;
    }
    // Sizes past 32 bits (only needed here: the central directory gives its own).
    const bool bigUncompressed = entry.uncompressedSize == kZip64Marker;
    const bool bigCompressed = entry.compressedSize == kZip64Marker;
    if (!ignoreDescriptorFlag && (bigUncompressed || bigCompressed))
    {
        std::string extra;
        std::string_view block;
        if (!ReadExtra(extraAt, extraLength, extra) || !FindZip64Block(extra, block))
            return Scan::Damaged;
        if (!ReadLocalZip64Sizes(block, entry.uncompressedSize, entry.compressedSize))
            return Scan::Damaged;
    }
    // dataOffset was checked against the file's size, so this subtraction cannot go negative.
    if (!ignoreDescriptorFlag &&
        entry.compressedSize > static_cast<std::uint64_t>(file_->Size() - entry.dataOffset))
        return Scan::Damaged;
    if (members_.size() >= tabulon_limits::kMaxMembers)
    {
        tabulon_limits::Refuse();
        return Scan::Damaged;
    }

    const bool directory = !name.empty() && (name.back() == '/' || name.back() == '\\');
    // The id is the member's index in members_, so OpenAt can map a list entry back to its member.
    AddEntry(name, entry.dataOffset, entry.uncompressedSize, directory,
             static_cast<int>(members_.size()));
    members_.push_back(entry);
    // Moves past the member's data to where the next local header should start.
    if (!ignoreDescriptorFlag)
        file_->Seek(entry.dataOffset + static_cast<std::int64_t>(entry.compressedSize));
    return Scan::Added;
}

bool CZipReader::FindEndOfDirectory()
{
    // Searched back from the end over at most the record and the longest comment it may carry;
    // the record taken is one whose directory lies before it.
    const std::int64_t size = file_->Size();
    const std::int64_t tailLength = std::min<std::int64_t>(size, tabulon_limits::kEndOfDirectorySearch);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailLength));
    // A file shorter than the end record cannot hold one.
    if (tailLength < kEndOfDirectorySize ||
        !ReadAt(size - tailLength, tail.data(), static_cast<std::uint32_t>(tailLength)))
        return false;
    const auto readAt = [this](std::int64_t position, void* buffer, std::uint32_t count) {
        return ReadAt(position, buffer, count);
    };
    DirectoryPlace place;
    const auto declaresDirectory = [&](std::int64_t position, const unsigned char* record) {
        return DeclaredDirectory(readAt, position, record, place);
    };
    if (FindEndRecord(tail.data(), tailLength, size, declaresDirectory) < 0)
        return false;
    endOfDirectory_ = place.end;
    directoryOffset_ = place.start;
    return true;
}

// Walks the central headers from directoryOffset_ to endOfDirectory_. For each one it parses the
// local header at the listed offset to get the name and data offset, then takes the sizes and CRC
// from the directory. A bad signature ends the walk quietly, while anything out of bounds marks
// the archive damaged and stops.
void CZipReader::ScanCentralDirectory()
{
    members_.clear();
    ClearEntries();
    const std::int64_t size = file_->Size();
    const std::int64_t endOfDirectory = endOfDirectory_;
    std::int64_t at = directoryOffset_;
    unsigned char c[kCentralHeaderSize];
    std::string extra;
    while (at + kCentralHeaderSize <= endOfDirectory && ReadAt(at, c, sizeof c) &&
           U32(c) == kCentralHeaderSignature)
    {
        const std::uint16_t nameLength = U16(c + 28);
        const std::uint16_t extraLength = U16(c + 30);
        // The next header follows the fixed part, the name, the extra field and the comment.
        const std::int64_t next = at + kCentralHeaderSize + nameLength + extraLength + U16(c + 32);
        std::uint64_t compressedSize = U32(c + 20);
        std::uint64_t uncompressedSize = U32(c + 24);
        std::uint64_t localHeader = U32(c + 42);
        if (next > endOfDirectory)
        {
            damaged_ = true;
            return;
        }
        // The Zip64 block holds only the fields marked 0xFFFFFFFF, in order. Null pointers skip
        // the rest, so each flagged value lands in its own variable.
        if (uncompressedSize == kZip64Marker || compressedSize == kZip64Marker || localHeader == kZip64Marker)
        {
            std::string_view block;
            if (!ReadExtra(at + kCentralHeaderSize + nameLength, extraLength, extra) ||
                !FindZip64Block(extra, block) ||
                !ReadZip64Values(block, {uncompressedSize == kZip64Marker ? &uncompressedSize : nullptr,
                                         compressedSize == kZip64Marker ? &compressedSize : nullptr,
                                         localHeader == kZip64Marker ? &localHeader : nullptr}))
            {
                damaged_ = true;
                return;
            }
        }
        if (localHeader >= static_cast<std::uint64_t>(size) ||
            !file_->Seek(static_cast<std::int64_t>(localHeader)) || ScanLocalHeader(true) != Scan::Added)
        {
            damaged_ = true;
            return;
        }
        ZipEntry& member = members_.back();
        member.crc32 = U32(c + 16);
        member.compressedSize = compressedSize;
        member.uncompressedSize = uncompressedSize;
        if (member.compressedSize > static_cast<std::uint64_t>(size - member.dataOffset))
        {
            damaged_ = true;
            return;
        }
        // The list entry was added with the local header's size, which may be zero for a member
        // with a data descriptor, so it is set again from the directory.
        SetSizeAt(Count() - 1, member.uncompressedSize);
        at = next;
    }
}

// A file without the two gzip signature bytes is left with no members and is not marked damaged.
// Otherwise the fixed ten-byte header, its optional fields and the eight-byte trailer give a
// single member that spans the bytes between them.
void CZipReader::ScanGzipMember()
{
    const std::int64_t size = file_->Size();
    unsigned char h[10];
    if (!ReadAt(0, h, sizeof h) || h[0] != 0x1F || h[1] != 0x8B)
        return;
    const std::uint8_t flags = h[3];
    std::int64_t at = sizeof h;
    if (flags & kGzipExtra)
    {
        unsigned char x[2];
        if (!ReadAt(at, x, sizeof x))
        {
            damaged_ = true;
            return;
        }
        // The extra field is skipped by its two-byte length. It is read only to find where the
        // next field starts.
        at += 2 + U16(x);
    }
    // A zero-terminated field from `at`: its text, or false when the file ends inside it.
    auto readZeroTerminated = [&](std::string* text) {
        if (at > size || !file_->Seek(at))
            return false;
        char ch;
        while (file_->Read(&ch, 1) == 1)
        {
            ++at;
            if (ch == '\0')
                return true;
            if (text)
                text->push_back(ch);
        }
        return false;
    };
    std::string name;
    if (flags & kGzipName)
    {
        if (!readZeroTerminated(&name))
        {
            damaged_ = true;
            return;
        }
    }
    else
    {
        // Without a stored name, one comes from the file's own: "book.xlsx.gz" gives "book.xlsx"
        // and "data.tgz" gives "data.tar". The size tests keep a bare ".gz" or ".tgz" whole.
        name = BareName(Normalize(file_->Name()).full);
        if (name.size() > 4 && EndsWithNoCase(name, ".tgz"))
            name.replace(name.size() - 2, 2, "ar");
        else if (name.size() > 3 && EndsWithNoCase(name, ".gz"))
            name.resize(name.size() - 3);
    }
    if ((flags & kGzipComment) && !readZeroTerminated(nullptr))
    {
        damaged_ = true;
        return;
    }
    if (flags & kGzipHeaderCrc)
        at += 2;
    unsigned char trailer[8];
    // The trailer is the last eight bytes: a CRC, then the uncompressed size as 32 bits. The
    // member's data is everything between the header and the trailer.
    if (at + 8 > size || !ReadAt(size - 8, trailer, sizeof trailer))
    {
        damaged_ = true;
        return;
    }
    ZipEntry entry;
    entry.dataOffset = at;
    entry.method = h[2];
    entry.compressedSize = static_cast<std::uint64_t>(size - at - 8);
    entry.crc32 = U32(trailer);
    entry.uncompressedSize = U32(trailer + 4);
    AddEntry(name, entry.dataOffset, entry.uncompressedSize, false, 0);
    members_.push_back(entry);
}

// What its compressed bytes can honestly make (a bomb guard).
bool CZipReader::PastInflateBounds(const ZipEntry& entry)
{
    return entry.method == kMethodDeflate &&
           tabulon_limits::PastInflateBound(entry.uncompressedSize, entry.compressedSize, true);
}

// True when `bytes` more after `used` stay within `max`.
bool CZipReader::WithinBudget(std::uint64_t used, std::uint64_t bytes, std::uint64_t max)
{
    // Written as bytes <= max - used so the sum cannot overflow. With used 90, bytes 20 and max
    // 100, 20 <= 10 fails.
    return used <= max && bytes <= max - used;
}

// Sums the declared sizes of all members. Returns true at the first member whose compressed data
// cannot make its declared size, or whose size would take the total past the budget.
bool CZipReader::DeclaresPastBounds() const
{
    std::uint64_t total = 0;
    for (const ZipEntry& entry : members_)
    {
        if (PastInflateBounds(entry) || !WithinBudget(total, entry.uncompressedSize, maxHandedOut_))
            return true;
        total += entry.uncompressedSize;
    }
    return false;
}

bool CZipReader::ChargeBudget(std::uint64_t bytes)
{
    // handedOut_ grows with each open, so opening the same member twice charges it twice.
    if (!WithinBudget(handedOut_, bytes, maxHandedOut_))
        return tabulon_limits::Refuse();
    handedOut_ += bytes;
    return true;
}

std::shared_ptr<IReadFile> CZipReader::Open(std::string_view name)
{
    const int index = Find(name, false);
    return index < 0 ? nullptr : OpenAt(index);
}

std::shared_ptr<IReadFile> CZipReader::OpenAt(int index)
{
    // A damaged archive opens nothing, even the members it did list.
    if (damaged_ || index < 0 || index >= Count())
        return nullptr;
    const int id = IdAt(index);
    if (id < 0 || static_cast<std::size_t>(id) >= members_.size())
        return nullptr;
    const ZipEntry& entry = members_[static_cast<std::size_t>(id)];
    using namespace tabulon_limits;
    switch (entry.method)
    {
    case kMethodStored:
        // Its bytes are in the file (the scan checked that).
        if (entry.compressedSize != entry.uncompressedSize || !ChargeBudget(entry.compressedSize))
            return nullptr;
        return std::make_shared<CLimitReadFile>(FullNameAt(index), file_, entry.dataOffset,
                                                static_cast<std::int64_t>(entry.compressedSize));
    case kMethodDeflate:
    {
        // What its compressed bytes can honestly make; the inflater then holds the member to
        // exactly the size declared.
        if (PastInflateBounds(entry))
        {
            Refuse();
            return nullptr;
        }
        if (!ChargeBudget(entry.uncompressedSize))
            return nullptr;
        auto file = std::make_shared<CInflateReadFile>(FullNameAt(index), file_, entry.dataOffset,
                                                       entry.compressedSize, entry.uncompressedSize);
        return file->IsOpen() ? file : nullptr;
    }
    default:
        return nullptr; // a compression method this reader does not know
    }
}

// -------------------------------------------------------------------------- CArchiveLoaderZIP

bool CArchiveLoaderZIP::CanLoadFile(const std::shared_ptr<IReadFile>& file)
{
    // Reads the first four bytes: a ZIP local header signature or the gzip signature bytes. The
    // file's position is left after them, so callers seek back.
    unsigned char head[4];
    if (!file || !file->Seek(0) || file->Read(head, sizeof head) != sizeof head)
        return false;
    return U32(head) == kLocalHeaderSignature || (head[0] == 0x1F && head[1] == 0x8B);
}

bool CArchiveLoaderZIP::CanLoadName(std::string_view fileName) const
{
    // The extension must follow at least one character, so "a.zip" matches and ".zip" does not.
    for (std::string_view extension : {".zip", ".pk3", ".xlsx", ".gz", ".tgz"})
        if (fileName.size() > extension.size() && EndsWithNoCase(fileName, extension))
            return true;
    return false;
}

std::shared_ptr<IFileArchive> CArchiveLoaderZIP::CreateArchive(const std::shared_ptr<IReadFile>& file,
                                                               bool ignoreCase, bool ignorePaths)
{
    unsigned char head[2];
    // Reads two bytes to tell gzip from ZIP, then rewinds for CZipReader.
    if (!file || !file->Seek(0) || file->Read(head, sizeof head) != sizeof head || !file->Seek(0))
        return nullptr;
    const bool isGzip = head[0] == 0x1F && head[1] == 0x8B;
    auto archive = std::make_shared<CZipReader>(file, ignoreCase, ignorePaths, isGzip);
    if (archive->Damaged())
        return nullptr;
    return archive;
}

std::shared_ptr<IFileArchive> CArchiveLoaderZIP::CreateArchiveByName(std::string_view fileName,
                                                                     bool ignoreCase,
                                                                     bool ignorePaths)
{
    // Opens the name through the owner, so an archive can come from inside an archive already
    // added.
    return owner_ ? CreateArchive(owner_->Open(fileName), ignoreCase, ignorePaths)
                       : nullptr;
}

// -------------------------------------------------------------------------------- CZipArchive

CZipArchive::CZipArchive() { RegisterLoader(std::make_shared<CArchiveLoaderZIP>(this)); }

// The first archive in list order that holds the name wins. Failing all of them, the name is
// opened as a path on disk.
std::shared_ptr<IReadFile> CZipArchive::Open(std::string_view name)
{
    for (const auto& archive : archives_)
        if (auto file = archive->Open(name))
            return file;
    auto file = std::make_shared<CReadFile>(std::string(name));
    return file->IsOpen() ? file : nullptr;
}

std::shared_ptr<IReadFile> CZipArchive::MakeMemoryFile(const void* memory, std::int64_t length,
                                                       std::string_view name, bool ownsMemory)
{
    if (!memory || length < 0)
        return nullptr;
    if (ownsMemory) // the block was allocated with new char[] and is handed over
        return std::make_shared<CMemoryFile>(
            std::unique_ptr<char[]>(static_cast<char*>(const_cast<void*>(memory))), length,
            std::string(name));
    return std::make_shared<CMemoryFile>(memory, length, std::string(name));
}

std::shared_ptr<IReadFile> CZipArchive::MakeWindowFile(std::string_view name,
                                                       std::shared_ptr<IReadFile> file,
                                                       std::int64_t start, std::int64_t length)
{
    if (!file)
        return nullptr;
    return std::make_shared<CLimitReadFile>(std::string(name), std::move(file), start, length);
}

bool CZipArchive::AddArchive(std::shared_ptr<IFileArchive> archive)
{
    // Rejects a null archive and the same archive object twice.
    if (!archive || std::find(archives_.begin(), archives_.end(), archive) != archives_.end())
        return false;
    archives_.push_back(std::move(archive));
    return true;
}

std::shared_ptr<IFileArchive> CZipArchive::AddArchiveFromFile(std::shared_ptr<IReadFile> file,
                                                              bool ignoreCase, bool ignorePaths)
{
    if (!file)
        return nullptr;
    // Newest loaders are tried first, so a loader registered later takes precedence over the ZIP
    // loader added by the constructor.
    for (auto loader = loaders_.rbegin(); loader != loaders_.rend(); ++loader)
    {
        // CanLoadFile reads from the file, so it is rewound before each loader and again before
        // CreateArchive.
        if (!file->Seek(0) || !(*loader)->CanLoadFile(file))
            continue;
        file->Seek(0);
        if (auto archive = (*loader)->CreateArchive(file, ignoreCase, ignorePaths))
        {
            archives_.push_back(archive);
            return archive;
        }
    }
    return nullptr;
}

std::shared_ptr<IFileArchive> CZipArchive::AddArchiveByName(std::string_view fileName,
                                                            bool ignoreCase, bool ignorePaths)
{
    auto file = Open(fileName);
    return file ? AddArchiveFromFile(std::move(file), ignoreCase, ignorePaths) : nullptr;
}

bool CZipArchive::RemoveArchive(const std::shared_ptr<IFileArchive>& archive)
{
    const auto it = std::find(archives_.begin(), archives_.end(), archive);
    return it != archives_.end() && RemoveArchiveAt(static_cast<int>(it - archives_.begin()));
}

bool CZipArchive::RemoveArchiveByName(std::string_view name)
{
    for (std::size_t i = 0; i < archives_.size(); ++i)
        if (archives_[i]->Entries().BasePath() == name)
            return RemoveArchiveAt(static_cast<int>(i));
    return false;
}

bool CZipArchive::RemoveArchiveAt(int index)
{
    if (index < 0 || index >= ArchiveCount())
        return false;
    archives_.erase(archives_.begin() + index);
    return true;
}

// Moves by adjacent swaps, one per step, and stops at either end of the list. With [A, B, C],
// MoveArchive(0, 5) makes two swaps, giving [B, C, A], and returns true. A relative of 0 moves
// nothing and returns false.
bool CZipArchive::MoveArchive(int index, int relative)
{
    bool moved = false;
    const int step = relative < 0 ? -1 : 1;
    for (int i = 0; i != relative; i += step)
    {
        const int to = index + step;
        if (index < 0 || index >= ArchiveCount() || to < 0 || to >= ArchiveCount())
            break;
        std::swap(archives_[index], archives_[to]);
        index = to;
        moved = true;
    }
    return moved;
}

std::shared_ptr<IFileArchive> CZipArchive::ArchiveAt(int index) const
{
    return index >= 0 && index < ArchiveCount() ? archives_[index] : nullptr;
}

void CZipArchive::RegisterLoader(std::shared_ptr<IArchiveLoader> loader)
{
    if (loader)
        loaders_.push_back(std::move(loader));
}

std::shared_ptr<IArchiveLoader> CZipArchive::LoaderAt(int index) const
{
    return index >= 0 && index < LoaderCount() ? loaders_[index] : nullptr;
}

std::shared_ptr<IFileList> CZipArchive::MakeFileList(std::string_view path, bool ignoreCase,
                                                     bool ignorePaths) const
{
    return std::make_shared<CFileList>(std::string(path), ignoreCase, ignorePaths);
}

} // namespace io
