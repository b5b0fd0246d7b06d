#include "unpacker/raw_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace crateling {

std::optional<ArchiveFile> ArchiveFile::Open(const char* path) {
    platform::UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) return std::nullopt;
    // A folder of that name is no archive: opening it as a file fails.
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
    return ArchiveFile(std::move(fd));
}

std::uint64_t ArchiveFile::Size(FailurePoint point) const {
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0) ThrowSystemFailure(point);
    return static_cast<std::uint64_t>(info.st_size);
}

void ArchiveFile::ReadAt(void* destination, std::size_t count, std::int64_t offset, FailurePoint point) const {
    auto* out = static_cast<std::uint8_t*>(destination);
    while (count > 0) {
        const ssize_t got = ::pread(fd_.Get(), out, count, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowSystemFailure(point);
        }
        if (got == 0) throw RuntimeFailure(ErrorShortRead, point);
        out += got;
        offset += got;
        count -= static_cast<std::size_t>(got);
    }
}

void ArchiveFile::Close(FailurePoint point) {
    if (::close(fd_.Release()) != 0) ThrowSystemFailure(point);
}

CreatedFile::CreatedFile(const char* path, FailurePoint point)
    : fd_(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (!fd_.IsOpen()) ThrowSystemFailure(point);
}

void CreatedFile::WriteAll(const void* source, std::size_t count, FailurePoint point) {
    const auto* in = static_cast<const std::uint8_t*>(source);
    while (count > 0) {
        const ssize_t put = ::write(fd_.Get(), in, count);
        if (put < 0) {
            if (errno == EINTR) continue;
            ThrowSystemFailure(point);
        }
        if (put == 0) throw RuntimeFailure(ErrorShortWrite, point);
        in += put;
        count -= static_cast<std::size_t>(put);
    }
}

void CreatedFile::Close(FailurePoint point) {
    if (::close(fd_.Release()) != 0) ThrowSystemFailure(point);
}

}  // namespace crateling
