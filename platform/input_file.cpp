#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_error.h"

namespace platform {

namespace {
constexpr std::size_t ReadAheadSize = 64 * 1024;
}

InputFile::InputFile(std::filesystem::path path) : path_(std::move(path)) {
    fd_ = UniqueFd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd_.IsOpen()) ThrowFileError("open", path_);
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0) ThrowFileError("open", path_);
    if (S_ISDIR(info.st_mode)) throw FileError("open", path_, EISDIR);
}

std::uint64_t InputFile::Size() const {
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0) ThrowFileError("get the size of", path_);
    return static_cast<std::uint64_t>(info.st_size);
}

void InputFile::Seek(std::uint64_t position) { position_ = position; }

bool InputFile::Refill() {
    if (buffer_.empty()) buffer_.resize(ReadAheadSize);
    for (;;) {
        const ssize_t got = ::pread(fd_.Get(), buffer_.data(), buffer_.size(), static_cast<off_t>(position_));
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("read", path_);
        }
        bufferStart_ = position_;
        bufferLength_ = static_cast<std::size_t>(got);
        return got > 0;
    }
}

std::size_t InputFile::ReadDirect(std::byte* destination, std::size_t count) {
    for (;;) {
        const ssize_t got = ::pread(fd_.Get(), destination, count, static_cast<off_t>(position_));
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("read", path_);
        }
        position_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
}

std::size_t InputFile::ReadSome(void* destination, std::size_t count) {
    auto* out = static_cast<std::byte*>(destination);
    std::size_t done = 0;
    while (done < count) {
        const bool inBuffer = position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_;
        if (!inBuffer && count - done >= ReadAheadSize) {
            // Large reads go straight to the destination.
            const std::size_t got = ReadDirect(out + done, count - done);
            done += got;
            if (got == 0) break;
            continue;
        }
        if (!inBuffer && !Refill()) break;
        const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
        const std::size_t take = std::min(count - done, bufferLength_ - offset);
        std::memcpy(out + done, buffer_.data() + offset, take);
        done += take;
        position_ += take;
    }
    return done;
}

void InputFile::ReadExact(void* destination, std::size_t count) {
    if (ReadSome(destination, count) != count) throw FileError("read", path_, EIO);
}

void InputFile::Close() {
    const int fd = fd_.Release();
    if (fd >= 0 && ::close(fd) != 0) ThrowFileError("close", path_);
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    InputFile file(path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    file.ReadExact(bytes.data(), bytes.size());
    file.Close();
    return bytes;
}

}  // namespace platform
