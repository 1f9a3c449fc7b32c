#pragma once

// How the parsers' fuzz entries replay their corpora under ctest (and again in the sanitizer
// builds): every file of a corpus folder, one after the other, through the entry; and how the
// damage sweeps walk their seeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace FuzzReplay {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// Replays every file of the folder; how many there were (0 when the folder does not exist).
inline int Corpus(const std::filesystem::path& folder, Entry entry)
{
    if (!std::filesystem::is_directory(folder))
        return 0;
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        EXPECT_TRUE(in.is_open()) << item.path().string();
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++files;
    }
    return files;
}

// A damage sweep tries every position of its seed in the sanitized pass (the whole build under
// the sanitizers, where a read out of bounds is reported wherever it happens); the normal pass
// tries every seventh position, a fixed sample that meets the fields of a header at other bytes
// than a sweep in steps of a power of two would.
#ifdef QUILLON_FULL_DAMAGE_SWEEPS
inline constexpr int kSweepStride = 1;
#else
inline constexpr int kSweepStride = 7;
#endif

// The positions of a sweep over `size` bytes, in steps of kSweepStride times `stride`.
template <class Visit>
void SweepPositions(std::size_t size, Visit&& visit, std::size_t stride = 1)
{
    for (std::size_t at = 0; at < size; at += stride * kSweepStride)
        visit(at);
}

enum class Cut { No, Too };

// The seed with each swept position set to `low`, to 0xFF and flipped (and with Cut::Too, cut
// off there), each variant handed to replay.
template <class Bytes, class Replay>
void DamageSweep(const Bytes& seed, char low, Cut cut, Replay&& replay)
{
    SweepPositions(std::size_t(seed.size()), [&](std::size_t at) {
        const auto i = decltype(seed.size())(at);
        for (const char value : {low, char(0xFF), char(~seed[i])}) {
            Bytes damaged = seed;
            damaged[i] = value;
            replay(damaged);
        }
        if (cut == Cut::Too) {
            Bytes shorter = seed;
            shorter.resize(i);
            replay(shorter);
        }
    });
}

} // namespace FuzzReplay
