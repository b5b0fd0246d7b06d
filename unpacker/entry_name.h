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

// The file name a component of a stored name is written under (UTF-8, as
// every file name the programs handle). The directory's names are bytes of
// whatever code page the game used, so: a valid UTF-8 sequence stays as it
// is; a byte that starts no valid sequence becomes the private-use character
// U+F700 + the byte (U+F780 to U+F7FF); and one of those characters, when a
// name holds it as valid UTF-8, has each of its three bytes so turned. Every
// byte sequence gets a name of its own, the same on every system, and the
// name gives the bytes back (each U+F780 to U+F7FF its byte, the rest its
// UTF-8).
std::string FileNameComponent(std::string_view stored);

// A name split at "/" and "\": the folders it passes through (without empty
// or "." components, which name the same folder) and its last component,
// which is empty or "." when the name ends in a folder; every component as
// FileNameComponent makes it.
struct EntryPath {
    std::vector<std::string> Folders;
    std::string File;
    // Where each folder's component ends in the stored name, so that a
    // folder can be named as the directory spells it.
    std::vector<std::size_t> FolderEnds;
};
EntryPath SplitEntryName(std::string_view name);

// True when the last component names a folder rather than a file.
bool NamesAFolder(const EntryPath& path) noexcept;

// The name as printed: bytes below 20 hexadecimal and 7F become "\xHH", so
// that no name can move the cursor or send the terminal a command.
std::string PrintableName(std::string_view name);

}  // namespace crateling
