#pragma once
// A file's size without opening it.
#include <cstdint>
#include <filesystem>

namespace platform {

// The size of the regular file `path`; 0 when it is none or cannot be
// looked at, which whoever opens it then reports.
std::uint64_t SizeOrZero(const std::filesystem::path& path) noexcept;

}  // namespace platform
