// NativeFile on POSIX: a file descriptor.
#include "platform/native_file.h"

#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <utility>

namespace platform {

namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// Runs a read or write call again while a signal interrupts it; stores how
// many bytes it moved. Returns 0 or the error number.
template <typename Transfer>
int Transferred(Transfer transfer, std::size_t& moved) noexcept {
    for (;;) {
        const ssize_t done = transfer();
        if (done >= 0) {
            moved = static_cast<std::size_t>(done);
            return 0;
        }
        // Only EINTR repeats the call. A short transfer is a success with a smaller count, which
        // the caller has to continue from.
        if (errno != EINTR) return errno;
    }
}

}  // namespace

int NativeFile::OpenForReading(const std::filesystem::path& path) noexcept {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    // Stored before the checks so that Close can give the descriptor back when one of them fails.
    handle_ = fd;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0) error = errno;
    else if (S_ISDIR(info.st_mode)) error = EISDIR;
    else if (!S_ISREG(info.st_mode)) error = EIO;  // a FIFO, a device, a socket: no end, or no file
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
    // The result of Close is dropped: the caller gets the error of the check that refused the
    // file.
    if (error != 0) (void)Close();
    return error;
}

// O_TRUNC empties a file already there under this name, such as one left by an earlier run.
int NativeFile::CreateForWriting(const std::filesystem::path& path) noexcept {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    handle_ = fd;
    return 0;
}

int NativeFile::CreateNew(const StagingFolder& folder, const std::filesystem::path& name, bool readable) noexcept {
    // O_EXCL: a link, a FIFO or a file planted under the name is never opened,
    // so never followed or waited on; O_NOFOLLOW says so twice.
    const int access = readable ? O_RDWR : O_WRONLY;
    const int fd = ::openat(folder.Descriptor(), name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    handle_ = fd;
    return 0;
}

int NativeFile::Size(std::uint64_t& size) const noexcept {
    struct stat info {};
    if (::fstat(Descriptor(handle_), &info) != 0) return errno;
    size = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

// pread leaves the descriptor's file position alone, so reads at different offsets do not disturb
// each other. At the end of the file it succeeds with `got` 0.
int NativeFile::ReadAt(void* destination, std::size_t count, std::int64_t offset, std::size_t& got) const noexcept {
    return Transferred([&] { return ::pread(Descriptor(handle_), destination, count, static_cast<off_t>(offset)); }, got);
}

int NativeFile::Write(const void* source, std::size_t count, std::size_t& put) noexcept {
    return Transferred([&] { return ::write(Descriptor(handle_), source, count); }, put);
}

int NativeFile::WriteAt(const void* source, std::size_t count, std::uint64_t offset, std::size_t& put) noexcept {
    // off_t is signed: a larger offset would turn negative in the cast, so it is refused before
    // the call.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return EFBIG;
    return Transferred([&] { return ::pwrite(Descriptor(handle_), source, count, static_cast<off_t>(offset)); }, put);
}

// The handle is forgotten before the close, so even a failed close leaves the object without one
// and the same number is never closed twice.
int NativeFile::Close() noexcept {
    const int fd = Descriptor(std::exchange(handle_, NoHandle));
    return ::close(fd) == 0 ? 0 : errno;
}

// On success the caller owns the descriptor, placed at byte 0. On failure it is closed here and
// `descriptor` keeps its old value; either way this object no longer holds it.
int NativeFile::ReleaseAsDescriptor(int& descriptor) noexcept {
    const int fd = Descriptor(std::exchange(handle_, NoHandle));
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        // Taken before the close, which may set errno itself.
        const int error = errno;
        ::close(fd);
        return error;
    }
    descriptor = fd;
    return 0;
}

void CloseDescriptor(int descriptor) noexcept { ::close(descriptor); }

// rename replaces an existing target in one step, so another process sees the old file or the new
// one.
int RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CheckReplaceable(const std::filesystem::path& path) noexcept {
    if (::access(path.c_str(), W_OK) == 0) return 0;
    // Only a refusal of permission or a read-only file system counts. Other errors give 0, among
    // them ENOENT, since a target that does not exist yet has nothing to protect.
    return errno == EACCES || errno == EROFS ? errno : 0;
}

int RemoveFile(const std::filesystem::path& path) noexcept { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

}  // namespace platform
