// The files folder on POSIX: each folder opened relative to its parent with
// O_NOFOLLOW and listed from its own descriptor; each item looked at with
// fstatat without following it; a regular file opened relative to its folder
// with O_NOFOLLOW | O_NONBLOCK and checked again on the open descriptor.
#include "unpacker/files_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>
#include <utility>

#include "unpacker/failure.h"

namespace crateling {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr std::uint64_t MaxFileSize = 0xFFFFFFFF;  // the table's size field
constexpr std::size_t ReadChunk = 64 * 1024;

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const noexcept { return fd_; }

private:
    int fd_;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The names in the folder but "." and "..", in byte order.
std::vector<std::string> Names(int folder) {
    // fdopendir takes the descriptor it is given: give it its own.
    const int own = ::openat(folder, ".", FolderFlags);
    if (own < 0) ThrowSystemFailure(FailurePoint::FilesFolderRead);
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(own));
    if (!dir) {
        const int error = errno;
        ::close(own);
        throw RuntimeFailure(error, FailurePoint::FilesFolderRead);
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) ThrowSystemFailure(FailurePoint::FilesFolderRead);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadWhole(int folder, const std::string& name) {
    const Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) ThrowSystemFailure(FailurePoint::ReplacementOpen);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) ThrowSystemFailure(FailurePoint::ReplacementOpen);
    // Swapped for something else since it was listed: not read.
    if (!S_ISREG(info.st_mode)) throw RuntimeFailure(EIO, FailurePoint::ReplacementOpen);
    std::vector<std::uint8_t> bytes;
    try {
        bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(info.st_size, MaxFileSize)));
        static thread_local std::uint8_t chunk[ReadChunk];
        for (;;) {
            const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ThrowSystemFailure(FailurePoint::ReplacementRead);
            if (got == 0) break;
            if (bytes.size() + static_cast<std::size_t>(got) > MaxFileSize) {
                throw RuntimeFailure(EFBIG, FailurePoint::ReplacementTooLarge);
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
    } catch (const std::bad_alloc&) {
        throw RuntimeFailure(ErrorNoMemory, FailurePoint::ReplacementMemory);
    }
    return bytes;
}

void Walk(int folder, const std::string& prefix, const VisitFoundFile& visit) {
    for (const auto& name : Names(folder)) {
        const std::string path = prefix + name;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone since it was listed
            ThrowSystemFailure(FailurePoint::FilesFolderRead);
        }
        if (S_ISDIR(info.st_mode)) {
            const Descriptor child(::openat(folder, name.c_str(), FolderFlags));
            if (child.Get() >= 0) {
                Walk(child.Get(), path + "/", visit);
                continue;
            }
            // Swapped for a link or a file since it was looked at: not entered.
            if (errno != ELOOP && errno != ENOTDIR) ThrowSystemFailure(FailurePoint::FilesFolderOpen);
            visit(path, false, {});
            continue;
        }
        if (S_ISREG(info.st_mode)) {
            visit(path, true, [folder, name] { return ReadWhole(folder, name); });
        } else {
            visit(path, false, {});
        }
    }
}

}  // namespace

void WalkFilesFolder(const std::filesystem::path& folder, const VisitFoundFile& visit) {
    // The folder named on the command line is the user's choice, link or not.
    const Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (root.Get() < 0) ThrowSystemFailure(FailurePoint::FilesFolderOpen);
    Walk(root.Get(), "", visit);
}

bool IsFolder(const std::filesystem::path& path) noexcept {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) noexcept {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace crateling
