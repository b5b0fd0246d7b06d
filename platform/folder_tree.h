#pragma once
// The walk of a working folder's tree (src, txt): every file below it named
// by its relative path, the way every batch, the lint and the PO commands
// take them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/staged_file.h"

namespace platform {

struct FolderTree {
    // Relative paths in UTF-8 with "/" on every platform: the root's entries
    // first, in byte order, then each folder's in turn, folders in byte
    // order, depth first. A folder is listed among its parent's entries as
    // well as walked, so that one named as a message file is an input error,
    // as in a flat folder, whose names come as FindMatches gives them.
    std::vector<std::string> Files;
    // Links to folders met on the way, by relative path, in the same order:
    // never followed, so that a walk stays inside the tree it was given.
    std::vector<std::string> Links;
};

// Walks `root` (a folder that does not exist or cannot be listed holds
// nothing; nor does one below it).
FolderTree WalkFolderTree(const std::filesystem::path& root);

// The files of `tree` whose own name (the last part of the path) matches
// `pattern` as MatchesWildcard reads it, in the tree's order.
std::vector<std::string> TreeMatches(const FolderTree& tree, std::string_view pattern);

// The last part of a relative path ("msg/jp/a.mes" gives "a.mes").
std::string_view NameInTree(std::string_view relative);

// The folder part of a relative path, empty for a name in the root.
std::string_view FolderInTree(std::string_view relative);

// `root` joined with a relative path as the walk gives it.
std::filesystem::path PathInTree(const std::filesystem::path& root, std::string_view relative);

// Makes the folders of `relativeFolder` below `root` as needed, one at a
// time, refusing a link at any step (FileError("create"), ELOOP) and a file
// where a folder should be (ENOTDIR). `root` itself must exist.
void EnsureFoldersInTree(const std::filesystem::path& root, std::string_view relativeFolder);

// EnsureFoldersInTree, and the folder opened for `target` (a file in it) to
// be staged there; an empty `relativeFolder` is `root`, which, when it cannot
// be opened, names `target` in the error as for any output. On POSIX each
// folder is opened from the one before it without following a link, so that
// the file goes below `root` whatever is put in a folder's place meanwhile.
StagingFolder OpenFolderInTree(const std::filesystem::path& root, std::string_view relativeFolder,
                               const std::filesystem::path& target);

// The log line for a link the walk of `rootName` ("src", "txt") skipped.
std::string SkippedLinkLine(std::string_view relative, std::string_view rootName);

// True when `relative` is a path the walk could give: not empty, no empty
// part, no "." or "..", no "\\", no drive ("C:") and not rooted, so that it
// can only name a file below the tree's root.
bool IsPlainRelativePath(std::string_view relative);

}  // namespace platform
