// Flush on POSIX: the bytes to descriptor 1 or 2.
#include <unistd.h>

#include <cerrno>

#include "platform/standard_stream.h"

namespace platform {

void StandardStream::Flush() noexcept {
    const int fd = id_ == StreamId::Output ? STDOUT_FILENO : STDERR_FILENO;
    const char* bytes = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, bytes, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // Later failures do not overwrite the first. A write that moves nothing sets no errno,
            // so it is recorded as ENOSPC.
            if (error_ == 0) error_ = put < 0 ? errno : ENOSPC;
            break;
        }
        // A pipe may take only part; the loop goes on with the remainder.
        bytes += put;
        left -= static_cast<std::size_t>(put);
    }
    // Also after a failure, so unwritten bytes are not tried again.
    buffer_.clear();
}

}  // namespace platform
