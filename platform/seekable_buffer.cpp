#include "platform/seekable_buffer.h"

#include <algorithm>

namespace platform {

void SeekableBuffer::Write(std::span<const std::uint8_t> data) {
    if (data.empty()) return;  // writing nothing leaves a seek past the end without effect
    if (position_ > bytes_.size()) bytes_.resize(position_);  // the gap reads as zero bytes
    // Bytes over the image are overwritten; the rest is appended, with no zero
    // fill first.
    const std::size_t overwritten = std::min(data.size(), bytes_.size() - position_);
    std::copy_n(data.begin(), overwritten, bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    bytes_.insert(bytes_.end(), data.begin() + static_cast<std::ptrdiff_t>(overwritten), data.end());
    position_ += data.size();
}

}  // namespace platform
