#pragma once

// Writes ZIP archives and gzip files in memory, for tests and fuzz seeds: members stored or
// deflated, with data descriptors, extra fields, ZIP64 records, and header fields overridden to
// make hostile files.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulon_test
{

inline void PutU16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void PutU32(std::string& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

inline void PutU64(std::string& out, std::uint64_t v)
{
    PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(v >> 32));
}

// A ZIP64 extended-information block (id 1) holding `values` in order.
inline std::string Zip64Block(const std::vector<std::uint64_t>& values)
{
    std::string block;
    PutU16(block, 1);
    PutU16(block, static_cast<std::uint32_t>(8 * values.size()));
    for (std::uint64_t v : values)
        PutU64(block, v);
    return block;
}

// A ZIP64 end record at `recordAt` and the locator that points to it, for a directory of
// `count` members and `directorySize` bytes at `directoryAt`.
inline void PutZip64End(std::string& out, std::uint64_t count, std::uint64_t directorySize, std::uint64_t directoryAt,
                        std::uint64_t recordAt)
{
    PutU32(out, 0x06064B50);
    PutU64(out, 44); // the record's size after this field
    PutU16(out, 45);
    PutU16(out, 45);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU64(out, count);
    PutU64(out, count);
    PutU64(out, directorySize);
    PutU64(out, directoryAt);
    PutU32(out, 0x07064B50);
    PutU32(out, 0);
    PutU64(out, recordAt);
    PutU32(out, 1);
}

// An end record, the comment's length given (its text follows it).
inline void PutEndRecord(std::string& out, std::uint32_t count, std::uint32_t directorySize, std::uint32_t directoryAt,
                         std::uint32_t commentLength = 0)
{
    PutU32(out, 0x06054B50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, count);
    PutU16(out, count);
    PutU32(out, directorySize);
    PutU32(out, directoryAt);
    PutU16(out, commentLength);
}

inline std::uint32_t Crc32(std::string_view data)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Raw DEFLATE (no zlib or gzip wrapper).
inline std::string Deflate(std::string_view data, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

// Raw DEFLATE of pieces, each repeated a number of times, without holding the whole input:
// how the tests make a small member that inflates to hundreds of megabytes.
inline std::string DeflatePieces(const std::vector<std::pair<std::string, std::size_t>>& pieces)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_RLE) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out;
    char buffer[1 << 16];
    const auto pump = [&](const std::string& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        do
        {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (const auto& [piece, count] : pieces)
    {
        std::string block; // the piece repeated up to about 1 MB at a time
        const std::size_t perBlock = std::max<std::size_t>(1, (1u << 20) / std::max<std::size_t>(1, piece.size()));
        for (std::size_t i = 0; i < std::min(perBlock, count); ++i)
            block += piece;
        for (std::size_t done = 0; done < count; done += perBlock)
            pump(done + perBlock <= count ? block : block.substr(0, (count - done) * piece.size()), Z_NO_FLUSH);
    }
    pump(std::string(), Z_FINISH);
    deflateEnd(&z);
    return out;
}

struct MemberOptions
{
    std::uint16_t method = 8;     // 0 stored, 8 deflate; any other number: the bytes as given
    bool dataDescriptor = false;  // flag bit 3: zero sizes in the local header, a descriptor after
    std::string extra;            // the local header's extra field
    std::optional<std::uint16_t> extraLength;          // written in place of extra.size()
    std::optional<std::uint32_t> uncompressedSize;     // written in place of the real size
    std::optional<std::uint32_t> compressedSize;       // written in place of the real size
    std::optional<std::string> payload;                // written in place of the (compressed) data
    // ZIP64: both headers give 0xFFFFFFFF for the sizes (and the central one for the local
    // header's offset) and carry the values in a ZIP64 block after `extra`; a data descriptor
    // holds 8-byte sizes. The overrides go into both blocks in place of the real sizes.
    bool zip64 = false;
    std::optional<std::uint64_t> zip64UncompressedSize;
    std::optional<std::uint64_t> zip64CompressedSize;
};

class ZipWriter
{
public:
    ZipWriter& Add(const std::string& name, std::string_view data, const MemberOptions& options = {})
    {
        std::string body = options.payload ? *options.payload
                           : options.method == 8 ? Deflate(data)
                                                 : std::string(data);
        const std::uint32_t crc = Crc32(data);
        const std::uint32_t csize = options.compressedSize.value_or(static_cast<std::uint32_t>(body.size()));
        const std::uint32_t usize = options.uncompressedSize.value_or(static_cast<std::uint32_t>(data.size()));
        const std::uint16_t flags = options.dataDescriptor ? 8 : 0;
        const std::uint64_t usize64 = options.zip64UncompressedSize.value_or(usize);
        const std::uint64_t csize64 = options.zip64CompressedSize.value_or(csize);

        Central c{name, crc, csize, usize, options.method, flags, static_cast<std::uint32_t>(out_.size()), {}};
        std::string extra = options.extra;
        if (options.zip64)
        {
            extra += Zip64Block({usize64, csize64});
            c.extra = Zip64Block({usize64, csize64, c.localOffset});
            c.usize = c.csize = c.localOffset = 0xFFFFFFFF;
        }
        const std::uint32_t localSize = options.zip64 ? 0xFFFFFFFF : 0;
        PutU32(out_, 0x04034B50);
        PutU16(out_, options.zip64 ? 45 : 20);
        PutU16(out_, flags);
        PutU16(out_, options.method);
        PutU32(out_, 0); // time and date
        PutU32(out_, options.dataDescriptor ? 0 : crc);
        PutU32(out_, options.dataDescriptor ? localSize : options.zip64 ? 0xFFFFFFFF : csize);
        PutU32(out_, options.dataDescriptor ? localSize : options.zip64 ? 0xFFFFFFFF : usize);
        PutU16(out_, static_cast<std::uint32_t>(name.size()));
        PutU16(out_, options.extraLength.value_or(static_cast<std::uint16_t>(extra.size())));
        out_ += name;
        out_ += extra;
        out_ += body;
        if (options.dataDescriptor)
        {
            PutU32(out_, 0x08074B50);
            PutU32(out_, crc);
            if (options.zip64)
            {
                PutU64(out_, csize64);
                PutU64(out_, usize64);
            }
            else
            {
                PutU32(out_, csize);
                PutU32(out_, usize);
            }
        }
        central_.push_back(c);
        return *this;
    }

    // The archive: members, central directory, end record (with an optional comment). With
    // `zip64End`, a ZIP64 end record and its locator come first, and the end record gives
    // 0xFFFF and 0xFFFFFFFF for its counts, size and offset.
    std::string Finish(std::string_view comment = {},
                       std::optional<std::uint32_t> directoryOffset = std::nullopt,
                       bool zip64End = false) const
    {
        std::string out = out_;
        const auto start = static_cast<std::uint32_t>(out.size());
        for (const Central& c : central_)
        {
            PutU32(out, 0x02014B50);
            PutU16(out, 20);
            PutU16(out, 20);
            PutU16(out, c.flags);
            PutU16(out, c.method);
            PutU32(out, 0);
            PutU32(out, c.crc);
            PutU32(out, c.csize);
            PutU32(out, c.usize);
            PutU16(out, static_cast<std::uint32_t>(c.name.size()));
            PutU16(out, static_cast<std::uint32_t>(c.extra.size()));
            PutU16(out, 0);
            PutU16(out, 0);
            PutU16(out, 0);
            PutU32(out, 0);
            PutU32(out, c.localOffset);
            out += c.name;
            out += c.extra;
        }
        const auto size = static_cast<std::uint32_t>(out.size()) - start;
        const auto count = static_cast<std::uint32_t>(central_.size());
        if (zip64End)
            PutZip64End(out, count, size, directoryOffset.value_or(start), out.size());
        PutEndRecord(out, zip64End ? 0xFFFF : count, zip64End ? 0xFFFFFFFF : size,
                     zip64End ? 0xFFFFFFFF : directoryOffset.value_or(start),
                     static_cast<std::uint32_t>(comment.size()));
        out += comment;
        return out;
    }

private:
    struct Central
    {
        std::string name;
        std::uint32_t crc, csize, usize;
        std::uint16_t method, flags;
        std::uint32_t localOffset;
        std::string extra;
    };
    std::string out_;
    std::vector<Central> central_;
};

// A gzip file of one member (RFC 1952), optionally with a stored name, extra field and comment.
inline std::string Gzip(std::string_view data, std::optional<std::string> storedName = std::nullopt,
                        std::string_view extra = {}, std::optional<std::string> comment = std::nullopt)
{
    std::string out = "\x1F\x8B\x08";
    std::uint8_t flags = 0;
    if (!extra.empty())
        flags |= 4;
    if (storedName)
        flags |= 8;
    if (comment)
        flags |= 16;
    out.push_back(static_cast<char>(flags));
    PutU32(out, 0); // time
    out.push_back('\0');
    out.push_back('\x03'); // Unix
    if (!extra.empty())
    {
        PutU16(out, static_cast<std::uint32_t>(extra.size()));
        out += extra;
    }
    if (storedName)
    {
        out += *storedName;
        out.push_back('\0');
    }
    if (comment)
    {
        out += *comment;
        out.push_back('\0');
    }
    out += Deflate(data);
    PutU32(out, Crc32(data));
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    return out;
}

} // namespace tabulon_test
