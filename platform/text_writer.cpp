#include "platform/text_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"

namespace platform {

namespace {
constexpr std::size_t FlushThreshold = 256 * 1024;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

TextWriter::TextWriter(std::filesystem::path path) : path_(std::move(path)) {
    fd_ = UniqueFd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd_.IsOpen()) ThrowFileError("create", path_);
    buffer_.reserve(FlushThreshold + 4096);
}

TextWriter::~TextWriter() {
    if (fd_.IsOpen() && !buffer_.empty()) WriteAll(fd_.Get(), buffer_.data(), buffer_.size());
}

void TextWriter::Write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= FlushThreshold) Flush();
}

void TextWriter::Flush() {
    if (!WriteAll(fd_.Get(), buffer_.data(), buffer_.size())) ThrowFileError("write", path_);
    buffer_.clear();
}

void TextWriter::Close() {
    if (!fd_.IsOpen()) return;
    const int fd = fd_.Release();
    if (!WriteAll(fd, buffer_.data(), buffer_.size())) {
        const int error = errno;
        ::close(fd);
        throw FileError("write", path_, error);
    }
    buffer_.clear();
    if (::close(fd) != 0) ThrowFileError("close", path_);
}

}  // namespace platform
