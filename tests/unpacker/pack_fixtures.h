#pragma once
// Archives for the tests of crateling pack and list: entries at chosen
// offsets with padding between them and every uninterpreted field non-zero,
// so that a test sees which bytes pack keeps, moves, frees and fills.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/unpacker/archive_builder.h"

namespace crateling_testing {

struct PlacedEntry {
    std::string Name;
    std::uint32_t Offset;
    Bytes Data;
};

inline constexpr std::uint8_t PaddingByte = 0xEE;

// msg.arc with a header whose fields 0, 8 and 12 are 0x11111111, 0x22222222,
// 0x33333333, records whose fields 4 and 12 are 0xA0000000 + index and
// 0xB0000000 + index, each entry's data at its offset, PaddingByte between,
// and the file padded with PaddingByte up to `fileSize` (when larger).
inline Bytes BuildPlacedArchive(const std::vector<PlacedEntry>& entries, std::size_t fileSize = 0) {
    const std::size_t count = entries.size();
    std::size_t size = std::max<std::size_t>(16 + 16 * count, fileSize);
    for (const auto& entry : entries) size = std::max<std::size_t>(size, entry.Offset + entry.Data.size());
    Bytes archive(size, PaddingByte);
    std::fill(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(16 + 16 * count), std::uint8_t{0});
    StoreU32(archive, 0, 0x11111111);
    StoreU32(archive, 4, static_cast<std::uint32_t>(count));
    StoreU32(archive, 8, 0x22222222);
    StoreU32(archive, 12, 0x33333333);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 16 + 16 * i;
        StoreU32(archive, record, entries[i].Offset);
        StoreU32(archive, record + 4, static_cast<std::uint32_t>(0xA0000000u + i));
        StoreU32(archive, record + 8, static_cast<std::uint32_t>(entries[i].Data.size()));
        StoreU32(archive, record + 12, static_cast<std::uint32_t>(0xB0000000u + i));
        std::copy(entries[i].Data.begin(), entries[i].Data.end(), archive.begin() + entries[i].Offset);
    }
    return archive;
}

// The directory whose section "msg" names the entries in order.
inline Bytes BuildPlacedDirectory(const std::vector<PlacedEntry>& entries) {
    DirectorySection section{"msg", {}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        section.Files.push_back({static_cast<std::uint16_t>(i), entries[i].Name});
    }
    return Gzip(BuildDirectory({section}));
}

inline Bytes Filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

}  // namespace crateling_testing
