// The files folder on POSIX: the folder held open by a descriptor; each
// folder below it opened relative to its parent with O_NOFOLLOW and listed
// from its own descriptor; each item looked at with fstatat without following
// it; a regular file opened relative to its folder with O_NOFOLLOW |
// O_NONBLOCK and checked again on the open descriptor.
#include "unpacker/files_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "unpacker/failure.h"
#include "unpacker/posix/descriptor.h"

namespace crateling {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;


struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

struct Name {
    std::string Text;
    unsigned char Type;  // DT_REG, DT_DIR, ...; DT_UNKNOWN when the system does not say
    friend bool operator<(const Name& a, const Name& b) { return a.Text < b.Text; }
};

// The names in the folder but "." and "..", in byte order.
std::vector<Name> Names(int folder) {
    // fdopendir takes the descriptor it is given: give it its own.
    const int own = ::openat(folder, ".", FolderFlags);
    if (own < 0) ThrowSystemFailure(FailurePoint::FilesFolderRead);
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(own));
    if (!dir) {
        const int error = errno;
        ::close(own);
        throw RuntimeFailure(error, FailurePoint::FilesFolderRead);
    }
    std::vector<Name> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) ThrowSystemFailure(FailurePoint::FilesFolderRead);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.push_back({std::string(name), entry->d_type});
    }
    std::sort(names.begin(), names.end());
    return names;
}

// `depth`: how many folders `folder` lies below the root.
void Walk(int folder, const std::string& prefix, std::size_t depth, std::vector<FolderItem>& items) {
    for (const auto& [name, type] : Names(folder)) {
        std::string path = prefix + name;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone since it was listed
            ThrowSystemFailure(FailurePoint::FilesFolderRead);
        }
        if (S_ISDIR(info.st_mode) && depth == MaxFolderDepth) {
            items.push_back({std::move(path), false, 0, true});
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const Descriptor child(::openat(folder, name.c_str(), FolderFlags));
            if (child.Get() >= 0) {
                Walk(child.Get(), path + "/", depth + 1, items);
                continue;
            }
            if (errno == ENOENT) continue;
            // Swapped for a link or a file since it was looked at: not entered.
            if (errno != ELOOP && errno != ENOTDIR) ThrowSystemFailure(FailurePoint::FilesFolderOpen);
            items.push_back({std::move(path), false, 0});
            continue;
        }
        const bool regular = S_ISREG(info.st_mode);
        items.push_back({std::move(path), regular, regular ? static_cast<std::uint64_t>(info.st_size) : 0});
    }
}

}  // namespace

class FilesFolder::Root {
public:
    explicit Root(Descriptor folder) noexcept : folder_(std::move(folder)) {}
    int Get() const noexcept { return folder_.Get(); }

private:
    Descriptor folder_;
};

class FolderFile::Handle {
public:
    explicit Handle(Descriptor file) noexcept : file_(std::move(file)) {}
    void ReadAt(std::uint64_t offset, void* into, std::size_t count) const {
        auto* bytes = static_cast<std::uint8_t*>(into);
        while (count > 0) {
            const ssize_t got = ::pread(file_.Get(), bytes, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ThrowSystemFailure(FailurePoint::ReplacementRead);
            if (got == 0) throw RuntimeFailure(ErrorShortRead, FailurePoint::ReplacementRead);
            bytes += got;
            offset += static_cast<std::uint64_t>(got);
            count -= static_cast<std::size_t>(got);
        }
    }

private:
    Descriptor file_;
};

FolderFile::FolderFile(std::unique_ptr<Handle> handle) noexcept : handle_(std::move(handle)) {}
FolderFile::FolderFile(FolderFile&&) noexcept = default;
FolderFile& FolderFile::operator=(FolderFile&&) noexcept = default;
FolderFile::~FolderFile() = default;
void FolderFile::ReadAt(std::uint64_t offset, void* into, std::size_t count) const {
    handle_->ReadAt(offset, into, count);
}

FilesFolder::FilesFolder(const std::filesystem::path& folder) {
    // The folder named on the command line is the user's choice, link or not.
    Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (opened.Get() < 0) ThrowSystemFailure(FailurePoint::FilesFolderOpen);
    root_ = std::make_unique<Root>(std::move(opened));
}
FilesFolder::FilesFolder(FilesFolder&&) noexcept = default;
FilesFolder& FilesFolder::operator=(FilesFolder&&) noexcept = default;
FilesFolder::~FilesFolder() = default;

std::vector<FolderItem> FilesFolder::List() const {
    std::vector<FolderItem> items;
    Walk(root_->Get(), "", 0, items);
    return items;
}

FolderFile FilesFolder::Open(const std::string& path, std::uint64_t size) const {
    Descriptor folder;  // none: the root itself
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        const std::string component = path.substr(start, slash - start);
        Descriptor child(::openat(folder.Get() >= 0 ? folder.Get() : root_->Get(), component.c_str(), FolderFlags));
        if (child.Get() < 0) {
            // A folder swapped for a link since it was listed.
            if (errno == ELOOP || errno == ENOTDIR) throw RuntimeFailure(EIO, FailurePoint::ReplacementChanged);
            ThrowSystemFailure(FailurePoint::ReplacementOpen);
        }
        folder = std::move(child);
        start = slash + 1;
    }
    const std::string name = path.substr(start);
    Descriptor file(::openat(folder.Get() >= 0 ? folder.Get() : root_->Get(), name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ELOOP) throw RuntimeFailure(EIO, FailurePoint::ReplacementChanged);
        ThrowSystemFailure(FailurePoint::ReplacementOpen);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) ThrowSystemFailure(FailurePoint::ReplacementOpen);
    if (!S_ISREG(info.st_mode)) throw RuntimeFailure(EIO, FailurePoint::ReplacementChanged);
    if (static_cast<std::uint64_t>(info.st_size) != size) throw RuntimeFailure(EAGAIN, FailurePoint::ReplacementChanged);
    return FolderFile(std::make_unique<FolderFile::Handle>(std::move(file)));
}

bool IsFolder(const std::filesystem::path& path) noexcept {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NameTaken(const std::filesystem::path& path) noexcept {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

int MakeFolder(const std::filesystem::path& path) noexcept { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) noexcept {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace crateling
