// NativeFile on POSIX: a file descriptor.
#include "platform/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

int NativeFile::OpenForReading(const std::filesystem::path& path) noexcept {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    handle_ = fd;
    // A folder opens read-only here; as an input it is no file.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        (void)Close();
        return error;
    }
    return 0;
}

int NativeFile::CreateForWriting(const std::filesystem::path& path) noexcept {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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

int NativeFile::ReadAt(void* destination, std::size_t count, std::int64_t offset, std::size_t& got) const noexcept {
    for (;;) {
        const ssize_t read = ::pread(Descriptor(handle_), destination, count, static_cast<off_t>(offset));
        if (read >= 0) {
            got = static_cast<std::size_t>(read);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

int NativeFile::Write(const void* source, std::size_t count, std::size_t& put) noexcept {
    for (;;) {
        const ssize_t written = ::write(Descriptor(handle_), source, count);
        if (written >= 0) {
            put = static_cast<std::size_t>(written);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

int NativeFile::Close() noexcept {
    const int fd = Descriptor(std::exchange(handle_, NoHandle));
    return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace platform
