// PackOutput on POSIX: OUT_DIR held open by a descriptor, the temporary file
// created in it with O_EXCL | O_NOFOLLOW, read back with pread and renamed
// with renameat.
#include "unpacker/pack_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/interrupt_cleanup.h"
#include "unpacker/failure.h"
#include "unpacker/output_target.h"

namespace crateling {

namespace {

// A descriptor closed with its owner, also when the owner's constructor throws.
struct Descriptor {
    // Negative means nothing is held, so a failed open leaves the destructor nothing to close.
    int Fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (Fd >= 0) ::close(Fd);
    }
};

}  // namespace

class PackOutput::File {
public:
    // If this constructor throws, ~File does not run. Members already built are still destroyed,
    // which is how the folder's descriptor gets closed.
    File(const std::filesystem::path& folder, std::string name) : name_(std::move(name)) {
        folderFd_.Fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder_ = folderFd_.Fd;
        if (folder_ < 0) ThrowSystemFailure(FailurePoint::OutputCreate);
        struct stat info {};
        // A link is described as itself here, so it passes both checks below, and renameat later
        // replaces the link and not what it points to. ENOENT just means there is nothing to
        // replace.
        if (::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(info.st_mode)) throw RuntimeFailure(EISDIR, FailurePoint::OutputCreate);
            // Renaming over a file needs no right to write it; the owner's
            // protection still holds, as for extraction.
            if (S_ISREG(info.st_mode) && ::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0) {
                ThrowSystemFailure(FailurePoint::OutputCreate);
            }
        } else if (errno != ENOENT) {
            ThrowSystemFailure(FailurePoint::OutputCreate);
        }
        std::error_code error;
        // The registration names the file by path, not relative to folder_, so the path must not
        // depend on the working folder.
        const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
        if (error) throw RuntimeFailure(error.value(), FailurePoint::OutputCreate);
        static const auto process = static_cast<std::uint64_t>(::getpid());
        for (std::uint64_t attempt = 0;; ++attempt) {
            temporary_ = TemporaryName(process, attempt);
            // Registered before it exists, so that no interrupt finds it unregistered.
            registration_.emplace(absolute / temporary_);
            // O_EXCL makes an existing name fail with EEXIST, and the loop then tries the next
            // attempt number. O_RDWR is needed because ReadAt uses this same descriptor.
            fd_ = ::openat(folder_, temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                fdCreated_ = true;
                return;
            }
            registration_.reset();
            if (errno != EEXIST) ThrowSystemFailure(FailurePoint::OutputCreate);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (fd_ >= 0) ::close(fd_);
        // Tests fdCreated_ and not fd_, which Commit has already set to -1 when its close or
        // rename fails; the temporary file must still go then. folderFd_ and registration_ are
        // destroyed after this body, so the folder is still open here.
        if (!renamed_ && fdCreated_) ::unlinkat(folder_, temporary_.c_str(), 0);
    }

    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (size > 0) {
            // pwrite leaves the shared file position alone, so threads writing separate parts do
            // not disturb each other. It may store less than asked: if 4 of 10 bytes at offset 100
            // are written, the next round writes 6 at 104.
            const ssize_t written = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) ThrowSystemFailure(FailurePoint::OutputWrite);
            if (written == 0) throw RuntimeFailure(ErrorShortWrite, FailurePoint::OutputWrite);
            bytes += written;
            offset += static_cast<std::uint64_t>(written);
            size -= static_cast<std::size_t>(written);
        }
    }
    void ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
        auto* bytes = static_cast<std::uint8_t*>(data);
        while (size > 0) {
            const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ThrowSystemFailure(FailurePoint::OutputReadBack);
            // Zero means the end of the file came before `size` bytes were read.
            if (got == 0) throw RuntimeFailure(ErrorShortRead, FailurePoint::OutputReadBack);
            bytes += got;
            offset += static_cast<std::uint64_t>(got);
            size -= static_cast<std::size_t>(got);
        }
    }
    void Commit() {
        // fd_ becomes -1 before the result is known, so the destructor cannot close the number
        // again. Reading back must therefore come before Commit.
        const int error = ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
        if (error != 0) throw RuntimeFailure(error, FailurePoint::OutputClose);
        if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
            ThrowSystemFailure(FailurePoint::OutputRename);
        }
        // Set only after the rename succeeds; from then on the destructor leaves the file in
        // place.
        renamed_ = true;
    }

private:
    Descriptor folderFd_;
    // The same number as folderFd_.Fd, which owns it; never closed through this member.
    int folder_ = -1;
    std::string name_;
    std::string temporary_;
    std::optional<platform::TemporaryRegistration> registration_;
    int fd_ = -1;
    bool fdCreated_ = false;
    bool renamed_ = false;
};

PackOutput::PackOutput(const std::filesystem::path& folder, std::string name)
    : file_(std::make_unique<File>(folder, std::move(name))) {}
PackOutput::PackOutput(PackOutput&&) noexcept = default;
// Assigning over an object that holds an uncommitted File destroys that File, and its temporary
// file with it. The moved-from object holds none, so WriteAt, ReadAt and Commit must not be called
// on it.
PackOutput& PackOutput::operator=(PackOutput&&) noexcept = default;
PackOutput::~PackOutput() = default;

void PackOutput::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    file_->WriteAt(offset, data, size);
}
void PackOutput::ReadAt(std::uint64_t offset, void* data, std::size_t size) const { file_->ReadAt(offset, data, size); }
void PackOutput::Commit() { file_->Commit(); }

}  // namespace crateling
