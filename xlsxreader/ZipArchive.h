#pragma once

// The ZIP archive reader: it opens a file on disk (or a block of memory), recognises it as a
// ZIP archive or a gzip file, lists its members and opens any member as a readable stream.
// Every size, offset and length read from the file is checked against the file before it is
// used; a file that fails such a check is not mounted.

#include "xlsxreader/Limits.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct z_stream_s; // zlib's inflater state

namespace io
{

class IReadFile
{
public:
    virtual ~IReadFile() = default;
    // Copies at most `count` bytes from the position and advances it; 0 at the end or on failure.
    virtual int Read(void* buffer, std::uint32_t count) = 0;
    // Sets the position (relative: adds to it). False when the result lies outside the stream.
    virtual bool Seek(std::int64_t position, bool relative = false) = 0;
    virtual std::int64_t Size() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual const std::string& Name() const = 0;
};

// A file on disk, read as raw bytes through the standard library's buffered file functions.
class CReadFile : public IReadFile
{
public:
    explicit CReadFile(std::string name);
    ~CReadFile() override;
    CReadFile(const CReadFile&) = delete;
    CReadFile& operator=(const CReadFile&) = delete;

    int Read(void* buffer, std::uint32_t count) override;
    bool Seek(std::int64_t position, bool relative = false) override;
    std::int64_t Size() const override { return size_; }
    std::int64_t Position() const override { return position_; }
    const std::string& Name() const override { return name_; }
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    std::string name_;
};

// A window on another stream: from `start` for `length` bytes (cut at the stream's end).
class CLimitReadFile : public IReadFile
{
public:
    CLimitReadFile(std::string name, std::shared_ptr<IReadFile> file, std::int64_t start,
                   std::int64_t length);

    int Read(void* buffer, std::uint32_t count) override;
    bool Seek(std::int64_t position, bool relative = false) override;
    std::int64_t Size() const override { return end_ - start_; }
    std::int64_t Position() const override { return position_; }
    const std::string& Name() const override { return name_; }

private:
    std::string name_;
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
    std::int64_t position_ = 0;
    std::shared_ptr<IReadFile> file_;
};

// A block of memory, owned (freed with the stream) or borrowed.
class CMemoryFile : public IReadFile
{
public:
    CMemoryFile(std::unique_ptr<char[]> memory, std::int64_t length, std::string name);
    CMemoryFile(const void* memory, std::int64_t length, std::string name);

    int Read(void* buffer, std::uint32_t count) override;
    bool Seek(std::int64_t position, bool relative = false) override;
    std::int64_t Size() const override { return length_; }
    std::int64_t Position() const override { return position_; }
    const std::string& Name() const override { return name_; }

private:
    std::unique_ptr<char[]> owned_;
    const char* data_ = nullptr;
    std::int64_t length_ = 0;
    std::int64_t position_ = 0;
    std::string name_;
};

// A deflated member, inflated as it is read (never held whole). Reading it to its end checks it:
// the DEFLATE stream must end exactly at the declared size. A damaged member gives a short read:
// Read answers 0 before Position() reaches Size().
class CInflateReadFile : public IReadFile
{
public:
    CInflateReadFile(std::string name, std::shared_ptr<IReadFile> archive, std::int64_t dataOffset,
                     std::uint64_t compressedSize, std::uint64_t size);
    ~CInflateReadFile() override;
    CInflateReadFile(const CInflateReadFile&) = delete;
    CInflateReadFile& operator=(const CInflateReadFile&) = delete;
    bool IsOpen() const { return open_; }

    int Read(void* buffer, std::uint32_t count) override;
    // Only to the current position or back to the start.
    bool Seek(std::int64_t position, bool relative = false) override;
    std::int64_t Size() const override { return size_; }
    std::int64_t Position() const override { return position_; }
    const std::string& Name() const override { return name_; }

private:
    bool FeedInput();
    bool EndsHere();

    std::string name_;
    std::shared_ptr<IReadFile> archive_;
    std::int64_t dataOffset_;
    std::uint64_t compressedSize_;
    std::int64_t size_;
    std::int64_t position_ = 0;
    std::int64_t inputAt_ = 0;      // the next compressed byte to read from the archive
    std::uint64_t inputLeft_ = 0;   // compressed bytes not read yet
    std::unique_ptr<unsigned char[]> input_;
    std::uint32_t inputCapacity_ = 0;
    std::unique_ptr<::z_stream_s> z_;
    bool open_ = false;
    bool failed_ = false;
};

class IFileList
{
public:
    virtual int Count() const = 0;
    virtual const std::string& NameAt(int index) const = 0;
    virtual const std::string& FullNameAt(int index) const = 0;
    virtual std::uint64_t SizeAt(int index) const = 0;
    virtual std::int64_t OffsetAt(int index) const = 0;
    virtual int IdAt(int index) const = 0;
    virtual bool IsDirectoryAt(int index) const = 0;
    // The index of the entry named `name`, or -1. The full path is tried first; with
    // ignore-paths the bare file name is the fallback. Names compare without regard to ASCII case.
    virtual int Find(std::string_view name, bool directory) const = 0;
    virtual const std::string& BasePath() const = 0;
    virtual int AddEntry(std::string_view fullPath, std::int64_t offset, std::uint64_t size,
                         bool directory, int id) = 0;
    virtual ~IFileList() = default;
};

class CFileList : public IFileList
{
public:
    CFileList(std::string basePath, bool ignoreCase, bool ignorePaths);

    int Count() const override { return static_cast<int>(entries_.size()); }
    const std::string& NameAt(int index) const override;
    const std::string& FullNameAt(int index) const override;
    std::uint64_t SizeAt(int index) const override;
    std::int64_t OffsetAt(int index) const override;
    int IdAt(int index) const override;
    bool IsDirectoryAt(int index) const override;
    int Find(std::string_view name, bool directory) const override;
    const std::string& BasePath() const override { return basePath_; }
    int AddEntry(std::string_view fullPath, std::int64_t offset, std::uint64_t size,
                 bool directory, int id) override;

protected:
    struct FileListEntry
    {
        std::string Name;     // the bare file name
        std::string FullName; // the path within the archive
        std::uint64_t Size = 0;
        int Id = 0;
        std::int64_t Offset = 0;
        bool IsDirectory = false;
    };
    void ClearEntries();
    void SetSizeAt(int index, std::uint64_t size);

private:
    bool InRange(int index) const { return index >= 0 && index < Count(); }

    bool ignorePaths_;
    bool ignoreCase_;
    std::string basePath_;
    std::string empty_;
    std::vector<FileListEntry> entries_;
    // Lowered names ("d" or "f" in front for the directory flag) to the first entry bearing them.
    std::unordered_map<std::string, int> byFullName_;
    std::unordered_map<std::string, int> byName_;
};

class IFileArchive
{
public:
    virtual ~IFileArchive() = default;
    virtual std::shared_ptr<IReadFile> OpenAt(int index) = 0;
    virtual std::shared_ptr<IReadFile> Open(std::string_view name) = 0;
    virtual const IFileList& Entries() const = 0;
    // True when a member, as the archive declares it, is one that Open would refuse to
    // inflate for the bounds (tabulon_limits), or when the members together pass them.
    virtual bool DeclaresPastBounds() const { return false; }
};

// A ZIP archive (members stored or deflated, listed through their local headers or, when they
// carry data descriptors, through the central directory; ZIP64 sizes, offsets and end records
// read where the 32-bit fields say so) or a gzip file of one member.
class CZipReader : public IFileArchive, public CFileList
{
public:
    // `maxHandedOut`: the bytes all the members it opens may add up to (inflated or stored);
    // 0: as much as the file's size allows (tabulon_limits).
    CZipReader(std::shared_ptr<IReadFile> file, bool ignoreCase, bool ignorePaths, bool isGzip,
               std::uint64_t maxHandedOut = 0);

    std::shared_ptr<IReadFile> OpenAt(int index) override;
    std::shared_ptr<IReadFile> Open(std::string_view name) override;
    const IFileList& Entries() const override { return *this; }
    bool DeclaresPastBounds() const override;
    // A size, offset or length in the file pointed outside it: the archive is not to be used.
    bool Damaged() const { return damaged_; }

private:
    struct ZipEntry
    {
        std::int64_t dataOffset = 0;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t crc32 = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t uncompressedSize = 0;
    };
    enum class Scan { Added, End, Damaged };

    Scan ScanLocalHeader(bool ignoreDescriptorFlag);
    void ScanCentralDirectory();
    // Finds the end-of-central-directory record: where the directory starts and ends.
    bool FindEndOfDirectory();
    // The `length` bytes of an extra field at `position`, or false when they lie outside the file.
    bool ReadExtra(std::int64_t position, std::uint16_t length, std::string& extra);
    void ScanGzipMember();
    bool ReadAt(std::int64_t position, void* buffer, std::uint32_t count);
    bool ChargeBudget(std::uint64_t bytes);
    static bool PastInflateBounds(const ZipEntry& entry);
    static bool WithinBudget(std::uint64_t used, std::uint64_t bytes, std::uint64_t max);

    std::shared_ptr<IReadFile> file_;
    std::vector<ZipEntry> members_;
    bool isGzip_;
    bool damaged_ = false;
    std::int64_t endOfDirectory_ = 0;  // central headers end before this
    std::int64_t directoryOffset_ = 0; // the first central header
    std::uint64_t handedOut_ = 0; // bytes of the members opened so far
    std::uint64_t maxHandedOut_;
};

class IZipArchive;

class IArchiveLoader
{
public:
    virtual ~IArchiveLoader() = default;
    virtual bool CanLoadFile(const std::shared_ptr<IReadFile>& file) = 0;
    virtual bool CanLoadName(std::string_view fileName) const = 0;
    virtual std::shared_ptr<IFileArchive> CreateArchive(const std::shared_ptr<IReadFile>& file,
                                                        bool ignoreCase, bool ignorePaths) = 0;
    virtual std::shared_ptr<IFileArchive> CreateArchiveByName(std::string_view fileName,
                                                              bool ignoreCase,
                                                              bool ignorePaths) = 0;
};

class CArchiveLoaderZIP : public IArchiveLoader
{
public:
    explicit CArchiveLoaderZIP(IZipArchive* owner) : owner_(owner) {}

    bool CanLoadFile(const std::shared_ptr<IReadFile>& file) override;
    bool CanLoadName(std::string_view fileName) const override;
    std::shared_ptr<IFileArchive> CreateArchive(const std::shared_ptr<IReadFile>& file,
                                                bool ignoreCase, bool ignorePaths) override;
    std::shared_ptr<IFileArchive> CreateArchiveByName(std::string_view fileName, bool ignoreCase,
                                                      bool ignorePaths) override;

private:
    IZipArchive* owner_; // not owned
};

class IZipArchive
{
public:
    virtual ~IZipArchive() = default;
    virtual std::shared_ptr<IReadFile> Open(std::string_view name) = 0;
    virtual std::shared_ptr<IReadFile> MakeMemoryFile(const void* memory, std::int64_t length,
                                                      std::string_view name,
                                                      bool ownsMemory) = 0;
    virtual std::shared_ptr<IReadFile> MakeWindowFile(std::string_view name,
                                                      std::shared_ptr<IReadFile> file,
                                                      std::int64_t start,
                                                      std::int64_t length) = 0;
    virtual bool AddArchive(std::shared_ptr<IFileArchive> archive) = 0;
    virtual std::shared_ptr<IFileArchive> AddArchiveFromFile(std::shared_ptr<IReadFile> file,
                                                             bool ignoreCase,
                                                             bool ignorePaths) = 0;
    virtual std::shared_ptr<IFileArchive> AddArchiveByName(std::string_view fileName,
                                                           bool ignoreCase,
                                                           bool ignorePaths) = 0;
    virtual int ArchiveCount() const = 0;
    virtual bool RemoveArchive(const std::shared_ptr<IFileArchive>& archive) = 0;
    virtual bool RemoveArchiveByName(std::string_view name) = 0;
    virtual bool RemoveArchiveAt(int index) = 0;
    virtual bool MoveArchive(int index, int relative) = 0;
    virtual std::shared_ptr<IFileArchive> ArchiveAt(int index) const = 0;
    virtual void RegisterLoader(std::shared_ptr<IArchiveLoader> loader) = 0;
    virtual int LoaderCount() const = 0;
    virtual std::shared_ptr<IArchiveLoader> LoaderAt(int index) const = 0;
    virtual std::shared_ptr<IFileList> ListFolder() const = 0;
    virtual std::shared_ptr<IFileList> MakeFileList(std::string_view path, bool ignoreCase,
                                                    bool ignorePaths) const = 0;
};

class CZipArchive : public IZipArchive
{
public:
    CZipArchive(); // registers one CArchiveLoaderZIP

    std::shared_ptr<IReadFile> Open(std::string_view name) override;
    std::shared_ptr<IReadFile> MakeMemoryFile(const void* memory, std::int64_t length,
                                              std::string_view name, bool ownsMemory) override;
    std::shared_ptr<IReadFile> MakeWindowFile(std::string_view name,
                                              std::shared_ptr<IReadFile> file, std::int64_t start,
                                              std::int64_t length) override;
    bool AddArchive(std::shared_ptr<IFileArchive> archive) override;
    std::shared_ptr<IFileArchive> AddArchiveFromFile(std::shared_ptr<IReadFile> file,
                                                     bool ignoreCase, bool ignorePaths) override;
    std::shared_ptr<IFileArchive> AddArchiveByName(std::string_view fileName, bool ignoreCase,
                                                   bool ignorePaths) override;
    int ArchiveCount() const override { return static_cast<int>(archives_.size()); }
    bool RemoveArchive(const std::shared_ptr<IFileArchive>& archive) override;
    bool RemoveArchiveByName(std::string_view name) override;
    bool RemoveArchiveAt(int index) override;
    bool MoveArchive(int index, int relative) override;
    std::shared_ptr<IFileArchive> ArchiveAt(int index) const override;
    void RegisterLoader(std::shared_ptr<IArchiveLoader> loader) override;
    int LoaderCount() const override { return static_cast<int>(loaders_.size()); }
    std::shared_ptr<IArchiveLoader> LoaderAt(int index) const override;
    std::shared_ptr<IFileList> ListFolder() const override { return {}; }
    std::shared_ptr<IFileList> MakeFileList(std::string_view path, bool ignoreCase,
                                            bool ignorePaths) const override;

private:
    std::vector<std::shared_ptr<IArchiveLoader>> loaders_;
    std::vector<std::shared_ptr<IFileArchive>> archives_;
};

} // namespace io
