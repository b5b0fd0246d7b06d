#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_error.h"
#include "platform/folder_tree.h"

namespace platform {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::vector<std::string> ListFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        // Points into the entry, which the next readdir may overwrite, so the name is copied into
        // the vector.
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

std::vector<FolderEntry> ListFolderEntries(const std::filesystem::path& folder) {
    std::vector<FolderEntry> entries;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return entries;
    const int at = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The entry's type as the listing gives it saves a call per file;
        // only a file system that does not give it is asked.
        struct stat info {};
        bool folder = entry->d_type == DT_DIR;
        bool link = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN && ::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            folder = S_ISDIR(info.st_mode);
            link = S_ISLNK(info.st_mode);
        }
        EntryKind kind = folder ? EntryKind::Folder : EntryKind::Other;
        if (link && ::fstatat(at, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode)) kind = EntryKind::FolderLink;
        entries.push_back({std::string(name), kind});
    }
    return entries;
}

void RequireFolder(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throw FileError("open", folder, errno);
    if (!S_ISDIR(info.st_mode)) throw FileError("open", folder, ENOTDIR);
}

void EnsureFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0777) == 0) return;
    // Saved at once because the stat below may overwrite errno.
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
    // EEXIST here means the name is taken by something other than a reachable folder, hence
    // ENOTDIR.
    throw FileError("create", folder, error == EEXIST ? ENOTDIR : error);
}

StagingFolder OpenFolderInTree(const std::filesystem::path& root, std::string_view relativeFolder,
                               const std::filesystem::path& target) {
    // Read access, as O_NOFOLLOW refuses a link only then (O_PATH opens the link itself).
    constexpr int StepFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    std::filesystem::path path = root;
#ifdef O_PATH
    // The root itself only needs to be a place to look names up in, as for any output.
    constexpr int RootFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int RootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    int folder = ::open(root.empty() ? "." : root.c_str(), RootFlags);
    if (folder < 0) throw FileError("create", target, errno);
    while (!relativeFolder.empty()) {
        const std::size_t slash = relativeFolder.find('/');
        const std::string name(relativeFolder.substr(0, slash));
        relativeFolder = slash == std::string_view::npos ? std::string_view() : relativeFolder.substr(slash + 1);
        path /= name;
        int child = ::openat(folder, name.c_str(), StepFlags);
        if (child < 0 && errno == ENOENT) {
            // Made here and opened as any other: a link put in its place
            // meanwhile is refused below. One made by another job is as good.
            if (::mkdirat(folder, name.c_str(), 0777) == 0 || errno == EEXIST)
                child = ::openat(folder, name.c_str(), StepFlags);
        }
        int error = child < 0 ? errno : 0;
        if (error == ENOTDIR) {
            struct stat info {};
            const bool link = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
            if (link) error = ELOOP;
        }
        ::close(folder);
        if (error != 0) throw FileError("create", path, error);
        folder = child;
    }
    StagingFolder staging;
    if (const int error = staging.Adopt(folder, path); error != 0) {
        // Adopted even so: the staging folder closes it.
        throw FileError("create", path, error);
    }
    return staging;
}

void EnsureFolderNotLink(const std::filesystem::path& folder) {
    struct stat info {};
    if (::mkdir(folder.c_str(), 0777) == 0) return;
    const int error = errno;
    if (error == EEXIST && ::lstat(folder.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) throw FileError("create", folder, ELOOP);
        if (S_ISDIR(info.st_mode)) return;
    }
    throw FileError("create", folder, error == EEXIST ? ENOTDIR : error);
}

}  // namespace platform
