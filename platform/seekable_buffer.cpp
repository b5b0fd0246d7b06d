#include "platform/seekable_buffer.h"

#include <algorithm>

namespace platform {

void SeekableBuffer::Write(std::span<const std::uint8_t> data) {
    if (position_ == bytes_.size()) {
        // The common case: appending. Growing by insertion spares a zero fill.
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    } else {
        const std::size_t end = position_ + data.size();
        if (end > bytes_.size()) bytes_.resize(end);
        std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    }
    position_ += data.size();
}

}  // namespace platform
