#pragma once

// How the parsers' fuzz entries replay their corpora under ctest (and again in the sanitizer
// builds): every file of a corpus folder, one after the other, through the entry.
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

} // namespace FuzzReplay
