#pragma once
// Entry names as the directory stores them, and how they become paths. The
// directory comes from the game's own platform, where "\" separates folders.
#include <string>
#include <string_view>
#include <vector>

namespace crateling {

// False for a name that would leave the working directory: one that begins
// with "/" or "\" or a drive letter and colon, or has a ".." component.
bool IsSafeEntryName(std::string_view name) noexcept;

// A name split at "/" and "\": the folders it passes through (without empty
// or "." components, which name the same folder) and its last component,
// which is empty or "." when the name ends in a folder.
struct EntryPath {
    std::vector<std::string> Folders;
    std::string File;
};
EntryPath SplitEntryName(std::string_view name);

// True when the last component names a folder rather than a file.
bool NamesAFolder(const EntryPath& path) noexcept;

// The name as printed: bytes below 20 hexadecimal and 7F become "\xHH", so
// that no name can move the cursor or send the terminal a command.
std::string PrintableName(std::string_view name);

}  // namespace crateling
