#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"
#include "platform/text_writer.h"

namespace platform {

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
    fd_ = UniqueFd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd_.IsOpen()) ThrowFileError("create", path_);
}

OutputFile::~OutputFile() {
    if (fd_.IsOpen()) WriteAll(fd_.Get(), buffer_.Bytes().data(), buffer_.Bytes().size());
}

void OutputFile::Close() {
    if (!fd_.IsOpen()) return;
    const auto& bytes = buffer_.Bytes();
    const int fd = fd_.Release();
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        const int error = errno;
        ::close(fd);
        throw FileError("write", path_, error);
    }
    if (::close(fd) != 0) ThrowFileError("close", path_);
}

}  // namespace platform
