#include "platform/standard_stream.h"

namespace platform {

namespace {
// Large enough that a batch's log costs few writes.
constexpr std::size_t FlushThreshold = 64 * 1024;
}

void StandardStream::Write(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() < FlushThreshold) return;
    // Only whole lines, so that no character of a console's text is split.
    const std::size_t lineEnd = buffer_.rfind('\n');
    if (lineEnd == std::string::npos) return;
    const std::string rest = buffer_.substr(lineEnd + 1);
    buffer_.resize(lineEnd + 1);
    Flush();
    buffer_ = rest;
}

}  // namespace platform
