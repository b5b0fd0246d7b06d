/*
 * Generates the archive pair the benchmarks work on, the same on each run: names and contents
 * follow from the entry index, sizes from a fixed seed. BuildWorkload writes the compressed
 * directory first, then msg.arc, and returns the sizes, from which a caller finds each entry by
 * adding them up. EntryName gives the directory and the callers the same names.
 */
#include "bench/crateling/workload.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace crateling_bench {

namespace {

constexpr std::size_t OtherSectionFiles = 2000;  // a section the walk passes over first

}  // namespace

std::string EntryName(std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "message_%05zu.bin", index);
    return name;
}

void WriteBytes(const std::filesystem::path& path, const crateling_testing::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint32_t> BuildWorkload(const std::filesystem::path& folder) {
    std::vector<crateling_testing::DirectorySection> sections(2);
    sections[0].Name = "sys";
    for (std::size_t i = 0; i < OtherSectionFiles; ++i) {
        std::string name = "system_";
        name += std::to_string(i);
        sections[0].Files.push_back({static_cast<std::uint16_t>(i), name});
    }
    sections[1].Name = "msg";
    for (std::size_t i = 0; i < EntryCount; ++i) sections[1].Files.push_back({static_cast<std::uint16_t>(i), EntryName(i)});
    WriteBytes(folder / "arc.arc", crateling_testing::Gzip(crateling_testing::BuildDirectory(sections)));

    // Header and table first, then the data entry by entry, never all in memory.
    std::vector<std::uint32_t> sizes(EntryCount);
    std::uint32_t seed = 12345;
    for (auto& size : sizes) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, so the lowest eight are
        // dropped. The remainder is at most 18431, so sizes run from 1024 to 19455 and fit a
        // buffer of MaxEntrySize.
        size = static_cast<std::uint32_t>(MinEntrySize + (seed >> 8) % (MaxEntrySize - MinEntrySize));
    }
    crateling_testing::Bytes head(16 + 16 * EntryCount, 0);
    crateling_testing::StoreU32(head, 4, EntryCount);
    // Data starts right after the 320016 bytes of header and table. Even if each entry had the
    // largest size, the archive would stay below 400 MB, so 32 bits hold every offset.
    std::uint32_t offset = static_cast<std::uint32_t>(head.size());
    for (std::size_t i = 0; i < EntryCount; ++i) {
        // Entry 1, for instance, has its offset at byte 32 and its size at byte 40.
        crateling_testing::StoreU32(head, 16 + 16 * i, offset);
        crateling_testing::StoreU32(head, 16 + 16 * i + 8, sizes[i]);
        offset += sizes[i];
    }
    std::ofstream out(folder / "msg.arc", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    std::vector<char> data(MaxEntrySize);
    for (std::size_t i = 0; i < EntryCount; ++i) {
        std::fill(data.begin(), data.end(), static_cast<char>(i));
        out.write(data.data(), sizes[i]);
    }
    // Stream errors stick, so this one check also catches a failed open or an earlier failed
    // write.
    if (!out) throw std::runtime_error("cannot write msg.arc");
    return sizes;
}

}  // namespace crateling_bench
