#pragma once
// The names in one folder, as the operating system lists them.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// UTF-8 names (without folder) of every entry of `folder` but "." and "..",
// in the order the system gives them; none when the folder cannot be listed.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

// Raises FileError("open") naming `folder` when it is missing (ENOENT) or is
// no folder (ENOTDIR), so that a batch names what it cannot work in.
void RequireFolder(const std::filesystem::path& folder);

// Creates `folder` when it is missing; raises FileError("create") when that
// fails and when something else than a folder has the name (ENOTDIR).
void EnsureFolder(const std::filesystem::path& folder);

}  // namespace platform
