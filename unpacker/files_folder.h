#pragma once
// The folder of files that pack puts into the archive, walked the way
// extraction writes: no link (or reparse point) is followed, neither to a
// folder nor to a file; only regular files are ever opened, each relative to
// its folder held open, without following a link and without waiting (a
// FIFO swapped in meanwhile is refused, not waited for).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "unpacker/output_target.h"

namespace crateling {

// Reads the whole of the regular file just visited; RuntimeFailure at
// ReplacementOpen, ReplacementRead, ReplacementMemory (203) or
// ReplacementTooLarge (27, a file of 4 GiB or more).
using ReadFoundFile = std::function<std::vector<std::uint8_t>()>;
// Called once per item below the folder that is not a folder itself (a link
// to a folder is such an item): its path inside the folder with "/" between
// components, whether it is a regular file, and how to read it then.
using VisitFoundFile = std::function<void(const std::string& path, bool regular, const ReadFoundFile& read)>;

// Visits every item below `folder`, folder by folder in name order. The
// folder itself is what its name leads to. RuntimeFailure at FilesFolderOpen
// or FilesFolderRead when a folder cannot be opened or listed.
void WalkFilesFolder(const std::filesystem::path& folder, const VisitFoundFile& visit);

// True when `path` is a folder, links followed.
bool IsFolder(const std::filesystem::path& path) noexcept;

// The identity of the file `path` leads to, links followed; none when absent.
std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) noexcept;

}  // namespace crateling
