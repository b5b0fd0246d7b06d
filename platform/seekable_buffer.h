#pragma once
// An output image in memory: writes go to the current position, a seek may go
// past the end, and the gap reads as zero bytes, as in a file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class SeekableBuffer {
public:
    void WriteByte(std::uint8_t value) {
        if (position_ < bytes_.size()) {
            bytes_[position_] = value;
        } else {
            if (position_ > bytes_.size()) bytes_.resize(position_);
            bytes_.push_back(value);
        }
        ++position_;
    }
    void Write(std::span<const std::uint8_t> data);

    // Empties the image for the next file; its room stays, so that the pages
    // it has touched are not faulted in again.
    void Clear() noexcept {
        bytes_.clear();
        position_ = 0;
    }
    // Makes room for `size` bytes in all, so that growing costs no copies.
    // An empty image lets its old room go first, so that the old and the new
    // are never held at once.
    void Reserve(std::size_t size) {
        if (bytes_.empty() && size > bytes_.capacity()) std::vector<std::uint8_t>().swap(bytes_);
        bytes_.reserve(size);
    }

    void Seek(std::uint64_t position) { position_ = static_cast<std::size_t>(position); }
    std::uint64_t Position() const noexcept { return position_; }

    // The bytes written so far; a seek past the end without a write adds nothing.
    const std::vector<std::uint8_t>& Bytes() const noexcept { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace platform
