#pragma once
// Entry names as the directory stores them, and how they become paths. The
// directory comes from the game's own platform, where "\" separates folders.
#include <string>
#include <string_view>

namespace crateling {

// False for a name that would leave the working directory: one that begins
// with "/" or "\" or a drive letter and colon, or has a ".." component.
bool IsSafeEntryName(std::string_view name) noexcept;

// The path to create for a name: every "\" becomes "/".
std::string CreationPath(std::string_view name);

}  // namespace crateling
