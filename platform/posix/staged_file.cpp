// StagingFolder on POSIX: a descriptor of the folder, and every name looked up
// in it with the *at calls.
#include "platform/staged_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace {
#ifdef O_PATH
// Only a place to look names up in: no right to read the folder is needed.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
// Where O_PATH is missing, the folder has to be readable for Open to succeed.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
}  // namespace

std::uint64_t CurrentProcessNumber() noexcept { return static_cast<std::uint64_t>(::getpid()); }

// The source is left with -1 and not owned, so its destructor closes nothing and the descriptor
// has one owner.
StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : path_(std::move(other.path_)), absolute_(std::move(other.absolute_)),
      descriptor_(std::exchange(other.descriptor_, -1)), owned_(std::exchange(other.owned_, false)) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
    if (this != &other) {
        if (owned_) ::close(descriptor_);
        path_ = std::move(other.path_);
        absolute_ = std::move(other.absolute_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

StagingFolder::~StagingFolder() {
    if (owned_) ::close(descriptor_);
}

int StagingFolder::Open(const std::filesystem::path& folder) noexcept {
    // The new folder is opened before the old descriptor is closed, so a failed open leaves this
    // object as it was.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), FolderFlags);
    if (fd < 0) return errno;
    if (owned_) ::close(descriptor_);
    descriptor_ = fd;
    // Ownership is set before the path is copied: if the copy runs out of memory, the destructor
    // still closes the descriptor.
    owned_ = true;
    try {
        path_ = folder;
    } catch (...) {
        return ENOMEM;
    }
    return NameAbsolute();
}

int StagingFolder::Borrow(int descriptor, const std::filesystem::path& path) noexcept {
    if (owned_) ::close(descriptor_);
    descriptor_ = descriptor;
    owned_ = false;
    try {
        path_ = path;
    } catch (...) {
        return ENOMEM;
    }
    return NameAbsolute();
}

// Ownership passes even when an error is returned, so the caller must not close the descriptor
// afterwards. Borrow clears owned_, which is why it is set only after that call.
int StagingFolder::Adopt(int descriptor, const std::filesystem::path& path) noexcept {
    const int error = Borrow(descriptor, path);
    owned_ = true;
    return error;
}

// Both names should be relative, since renameat ignores the descriptor for an absolute path. An
// existing target is replaced in one step.
int StagingFolder::RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) const noexcept {
    return ::renameat(descriptor_, from.c_str(), descriptor_, to.c_str()) == 0 ? 0 : errno;
}

int StagingFolder::Remove(const std::filesystem::path& name) const noexcept {
    return ::unlinkat(descriptor_, name.c_str(), 0) == 0 ? 0 : errno;
}

}  // namespace platform
