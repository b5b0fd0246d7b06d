// OutputTarget on POSIX: every folder opened relative to its parent with
// O_NOFOLLOW, the target looked at with fstatat without following it, and the
// entry staged (platform::StagedFile) relative to the folder's descriptor.
#include "unpacker/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/utf8_path.h"
#include "unpacker/failure.h"
#include "unpacker/staged_output.h"
#include "unpacker/posix/descriptor.h"

namespace crateling {

namespace {


constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// True when `name` in `folder` is a symbolic link.
bool IsLink(int folder, const char* name) noexcept {
    struct stat info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// The working folder, opened and named once: Crateling never changes it, and
// twenty thousand entries should not pay for it twenty thousand times.
struct WorkingFolder {
    Descriptor Folder;
    std::filesystem::path Absolute;
    int Error = 0;
};

const WorkingFolder& Working() {
    static const WorkingFolder working = [] {
        WorkingFolder opened;
        opened.Folder = Descriptor(::open(".", FolderFlags));
        if (opened.Folder.Get() < 0) {
            opened.Error = errno;
            return opened;
        }
        std::error_code error;
        opened.Absolute = std::filesystem::current_path(error);
        opened.Error = error.value();
        return opened;
    }();
    return working;
}

}  // namespace

class OutputTarget::Place {
public:
    Place(Descriptor folder, std::filesystem::path absolute, std::string file) noexcept
        : folder_(std::move(folder)), at_(folder_.Get() >= 0 ? folder_.Get() : Working().Folder.Get()),
          absolute_(std::move(absolute)), file_(std::move(file)) {}

    void Write(const void* data, std::size_t size) const {
        platform::StagingFolder folder;
        if (const int error = folder.Borrow(at_, absolute_); error != 0) {
            throw RuntimeFailure(error, FailurePoint::OutputCreate);
        }
        platform::StagedFile staged;
        CreateStaged(staged, std::move(folder), platform::PathFromUtf8(file_), platform::StagedAccess::Write);
        WriteStagedAt(staged.File(), 0, data, size);
        CommitStaged(staged);
    }

private:
    Descriptor folder_;  // none for the working folder itself
    int at_;             // the descriptor that names the folder
    std::filesystem::path absolute_;  // the same folder by name, for the interrupt handler
    std::string file_;
};

std::optional<FileIdentity> IdentityOf(const char* name) noexcept {
    struct stat info {};
    if (::stat(name, &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

ResolvedTarget OutputTarget::Resolve(const EntryPath& path, std::span<const FileIdentity> inputs) {
    if (NamesAFolder(path)) return UnsafeTarget{};
    const WorkingFolder& working = Working();
    if (working.Error != 0) return TargetError{working.Error};
    Descriptor folder;  // none: the working folder itself
    const auto current = [&] { return folder.Get() >= 0 ? folder.Get() : working.Folder.Get(); };
    for (std::size_t k = 0; k < path.Folders.size(); ++k) {
        const char* const component = path.Folders[k].c_str();
        Descriptor child(::openat(current(), component, FolderFlags));
        if (child.Get() < 0 && errno == ENOENT) {
            // Made here and opened as any other: a link put in its place
            // meanwhile is refused below. One made by another is as good.
            if (::mkdirat(current(), component, 0777) != 0 && errno != EEXIST) return FolderFailure{errno, k};
            child = Descriptor(::openat(current(), component, FolderFlags));
        }
        if (child.Get() < 0) {
            const int error = errno;
            // O_NOFOLLOW refuses a link with ELOOP, O_DIRECTORY with ENOTDIR.
            if (error == ELOOP || (error == ENOTDIR && IsLink(current(), component))) return UnsafeTarget{};
            if (error == ENOTDIR) return FolderFailure{error, k};  // a file where the folder should be
            return TargetError{error};
        }
        folder = std::move(child);
    }

    struct stat info {};
    if (::fstatat(current(), path.File.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(info.st_mode) || info.st_nlink > 1) return UnsafeTarget{};
        const FileIdentity identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
        for (const auto& input : inputs) {
            if (identity == input) return UnsafeTarget{};
        }
        // Renaming over a file needs no right to write it; the user's own
        // protection of a file still holds, as it did when it was overwritten in place.
        if (::faccessat(current(), path.File.c_str(), W_OK, AT_EACCESS) != 0) return TargetError{errno};
    } else if (errno != ENOENT) {
        return TargetError{errno};
    }
    std::filesystem::path absolute = working.Absolute;
    for (const auto& component : path.Folders) absolute /= platform::PathFromUtf8(component);
    return OutputTarget(std::make_unique<Place>(std::move(folder), std::move(absolute), path.File));
}

OutputTarget::OutputTarget(std::unique_ptr<Place> place) noexcept : place_(std::move(place)) {}
OutputTarget::OutputTarget(OutputTarget&&) noexcept = default;
OutputTarget& OutputTarget::operator=(OutputTarget&&) noexcept = default;
OutputTarget::~OutputTarget() = default;

void OutputTarget::Write(const void* data, std::size_t size) { place_->Write(data, size); }

}  // namespace crateling
