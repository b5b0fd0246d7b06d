// AppendingFile on POSIX: a descriptor opened with O_APPEND.
#include "platform/appending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

AppendingFile::AppendingFile(AppendingFile&& other) noexcept : handle_(std::exchange(other.handle_, NoHandle)) {}

// Closes the file held before, then takes the other's handle and leaves NoHandle there, so that
// one object alone closes the descriptor. Without the self-check, assigning an object to itself
// would close its own file.
AppendingFile& AppendingFile::operator=(AppendingFile&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, NoHandle);
    }
    return *this;
}

AppendingFile::~AppendingFile() { Close(); }

bool AppendingFile::IsOpen() const noexcept { return handle_ != NoHandle; }

// `size` is set only on success. A file already open is closed first, even when the new open then
// fails.
int AppendingFile::Open(const std::filesystem::path& path, std::uint64_t& size) noexcept {
    Close();
    // O_NONBLOCK: a FIFO under the name would otherwise wait for a reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    // A FIFO with no reader answers ENXIO: no file to write either way.
    if (fd < 0) return errno == ENXIO ? EIO : errno;
    struct stat info {};
    // Checks the opened descriptor, not the name, which could point elsewhere by now.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EIO;
        ::close(fd);
        return error;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    handle_ = fd;
    return 0;
}

// On an error, bytes from earlier rounds stay in the file. If a write of 10 bytes stores 6, the
// next round starts 6 bytes further on with 4 left.
int AppendingFile::Append(const void* source, std::size_t count) noexcept {
    if (handle_ == NoHandle) return EBADF;
    const char* next = static_cast<const char*>(source);
    while (count > 0) {
        const ssize_t put = ::write(static_cast<int>(handle_), next, count);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Retrying a write that stores nothing could loop forever.
        if (put == 0) return ENOSPC;
        next += put;
        count -= static_cast<std::size_t>(put);
    }
    return 0;
}

void AppendingFile::Close() noexcept {
    if (handle_ == NoHandle) return;
    ::close(static_cast<int>(std::exchange(handle_, NoHandle)));
}

}  // namespace platform
