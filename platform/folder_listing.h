#pragma once
// The names in one folder, as the operating system lists them.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// UTF-8 names (without folder) of every entry of `folder` but "." and "..",
// in the order the system gives them; none when the folder cannot be listed.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

// What a folder's entry is, looked at without following it: a link to a
// folder (a symbolic link, on Windows a junction or any reparse point of a
// folder) is told apart from the folder itself, so that a walk never leaves
// the tree it was given.
enum class EntryKind { Folder, FolderLink, Other };

struct FolderEntry {
    std::string Name;  // UTF-8, without folder
    EntryKind Kind;
};

// Every entry of `folder` but "." and "..", in the order the system gives
// them; none when the folder cannot be listed.
std::vector<FolderEntry> ListFolderEntries(const std::filesystem::path& folder);

// Raises FileError("open") naming `folder` when it is missing (ENOENT) or is
// no folder (ENOTDIR), so that a batch names what it cannot work in.
void RequireFolder(const std::filesystem::path& folder);

// Creates `folder` when it is missing; raises FileError("create") when that
// fails and when something else than a folder has the name (ENOTDIR).
void EnsureFolder(const std::filesystem::path& folder);

// EnsureFolder for a folder below the working folder's own: a link under
// the name is refused (FileError("create") with ELOOP), never followed.
void EnsureFolderNotLink(const std::filesystem::path& folder);

}  // namespace platform
