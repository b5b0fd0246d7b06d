#pragma once
// The folder of files that pack puts into the archive, walked the way
// extraction writes: no link (or reparse point) is followed, neither to a
// folder nor to a file; only regular files are ever opened, each relative to
// its folder without following a link and without waiting (a FIFO swapped in
// meanwhile is refused, not waited for). The files are listed first and read
// only while the archive is written, a window at a time, so that no file is
// held in memory whole.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "unpacker/output_target.h"

namespace crateling {

// How deep the walk goes: a folder more folders deep than this below the
// folder is not entered but listed as an item of its own. Every folder on the
// way is held open while its items are walked (so that none is swapped for a
// link meanwhile), and the limit keeps that well inside the system's open
// files (often 1024 a process); no entry's name in a real archive comes near.
inline constexpr std::size_t MaxFolderDepth = 256;

// One item below the folder that is not a folder itself (a link to a folder,
// or a folder past MaxFolderDepth, is such an item): its path inside the
// folder with "/" between components.
struct FolderItem {
    std::string Path;
    bool Regular = false;
    std::uint64_t Size = 0;  // for a regular file, as listed
    bool TooDeep = false;    // a folder past MaxFolderDepth, not read
};

// A regular file of the folder, opened again for reading.
class FolderFile {
public:
    FolderFile(FolderFile&&) noexcept;
    FolderFile& operator=(FolderFile&&) noexcept;
    ~FolderFile();

    // Reads exactly `count` bytes at `offset`; RuntimeFailure at
    // ReplacementRead, 100 when the file has fewer.
    void ReadAt(std::uint64_t offset, void* into, std::size_t count) const;

    class Handle;  // per platform
    explicit FolderFile(std::unique_ptr<Handle> handle) noexcept;

private:
    std::unique_ptr<Handle> handle_;
};

class FilesFolder {
public:
    // Opens the folder, which is what its name leads to (the user named it);
    // RuntimeFailure at FilesFolderOpen.
    explicit FilesFolder(const std::filesystem::path& folder);
    FilesFolder(FilesFolder&&) noexcept;
    FilesFolder& operator=(FilesFolder&&) noexcept;
    ~FilesFolder();

    // Every item below the folder, folder by folder in name order.
    // RuntimeFailure at FilesFolderOpen or FilesFolderRead.
    std::vector<FolderItem> List() const;

    // Opens the regular file that List gave as `path` with `size` bytes,
    // again without following any link. RuntimeFailure at ReplacementOpen,
    // or at ReplacementChanged: EIO when it is no longer a regular file,
    // EAGAIN when its size is no longer `size`.
    FolderFile Open(const std::string& path, std::uint64_t size) const;

    class Root;  // per platform

private:
    std::unique_ptr<Root> root_;
};

// True when `path` is a folder, links followed.
bool IsFolder(const std::filesystem::path& path) noexcept;

// True when something, a link that leads nowhere included, has the name `path`.
bool NameTaken(const std::filesystem::path& path) noexcept;

// Makes the folder `path` (not its parents): 0, or the errno value.
int MakeFolder(const std::filesystem::path& path) noexcept;

// The identity of the file `path` leads to, links followed; none when absent.
std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) noexcept;

}  // namespace crateling
