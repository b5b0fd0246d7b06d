#pragma once
// Which folder the window works in when it starts, and how the window names it.
#include <filesystem>
#include <optional>
#include <string>

namespace scrivolt {

// What the choice of the starting folder depends on.
struct FolderFacts {
    std::optional<std::filesystem::path> Argument;  // the folder given on the command line
    std::filesystem::path Current;                  // the current folder, in full
    bool CurrentHoldsWork = false;                  // it has src or txt in it
    std::optional<std::filesystem::path> Remembered;  // the folder opened last
    bool RememberedIsFolder = false;                // and it is still there
};

// The argument; else the current folder when it holds src or txt; else the
// folder opened last, while it is there; else the current folder.
std::filesystem::path ChooseWorkingFolder(const FolderFacts& facts);

// The facts of this moment on disk, and the folder chosen by them, in full.
std::filesystem::path StartingFolder(const std::optional<std::filesystem::path>& argument,
                                     const std::optional<std::filesystem::path>& remembered);

// True when `path` names a folder (through links, as the batches open it).
bool IsFolder(const std::filesystem::path& path) noexcept;

// The folder's full path in UTF-8 with the platform's separators, as the
// window's title and log show it.
std::string FolderText(const std::filesystem::path& folder);

}  // namespace scrivolt
