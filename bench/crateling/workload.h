#pragma once
// The 20,000-entry workload of the Crateling benchmarks: arc.arc with a
// section "sys" that the lookup passes over and a section "msg" naming every
// entry, and msg.arc of about 200 MB, written entry by entry.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/unpacker/archive_builder.h"

namespace crateling_bench {

inline constexpr std::size_t EntryCount = 20000;
inline constexpr std::size_t MinEntrySize = 1024;
inline constexpr std::size_t MaxEntrySize = 19 * 1024;

// "message_00042.bin" for entry 42.
std::string EntryName(std::size_t index);

void WriteBytes(const std::filesystem::path& path, const crateling_testing::Bytes& bytes);

// Writes arc.arc and msg.arc into `folder`; returns the entries' sizes.
// Entry i holds its size in bytes of value i mod 256, one after another
// from the end of the table.
std::vector<std::uint32_t> BuildWorkload(const std::filesystem::path& folder);

}  // namespace crateling_bench
