// libFuzzer entry for the gate before an outside converter: any bytes judged as an archive. The
// gate may ask only for bytes within the file, each request at most the end record's tail, and
// in all no more than its three listings of the file and the tail searched once per signature in
// it, wherever the records point and whatever sizes they declare. The same entry replays the
// corpus under ctest, also under AddressSanitizer.
#include "recipients/Archivegate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace archive_gate_fuzz {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace archive_gate_fuzz

int ArchiveGateFuzzOne(const std::uint8_t* data, std::size_t size)
{
    using archive_gate_fuzz::Require;
    constexpr std::uint64_t kTail = ArchiveGate::kMaxReadBytes;
    const auto fileSize = std::int64_t(size);
    std::uint64_t asked = 0;
    const auto readAt = [&](std::int64_t position, void* buffer, std::uint32_t count) {
        Require(position >= 0 && position <= fileSize && count <= fileSize - position && count <= kTail);
        asked += count;
        std::memcpy(buffer, data + position, count);
        return true;
    };
    const bool past = ArchiveGate::DeclaresPastBounds(fileSize, readAt);
    Require(asked <= 3 * std::uint64_t(size) + 20 * kTail);
    // Through memory the gate reads the same.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Require(ArchiveGate::BytesDeclarePastBounds(bytes) == past);
    return 0;
}

#ifdef QUILLON_LIBFUZZER_TARGET
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ArchiveGateFuzzOne(data, size);
}
#endif
