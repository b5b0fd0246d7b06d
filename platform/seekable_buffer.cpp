#include "platform/seekable_buffer.h"

#include <algorithm>

namespace platform {

void SeekableBuffer::Write(std::span<const std::uint8_t> data) {
    if (data.empty()) return;  // writing nothing leaves a seek past the end without effect
    const std::size_t end = position_ + data.size();
    if (end > bytes_.size()) bytes_.resize(end);
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = end;
}

}  // namespace platform
