#pragma once
// A growing array of bytes for the encoder's message and run bytes. Unlike a
// vector it grows without a zero fill and appends without a call: every byte
// is written as soon as it becomes part of the buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace scrivolt {

class ByteBuffer {
public:
    std::size_t Size() const noexcept { return size_; }
    bool Empty() const noexcept { return size_ == 0; }
    std::uint8_t* Data() noexcept { return bytes_.get(); }
    std::span<const std::uint8_t> Bytes() const noexcept { return {bytes_.get(), size_}; }
    std::uint8_t operator[](std::size_t index) const noexcept { return bytes_[index]; }

    // Keeps the room for the next use.
    void Clear() noexcept { size_ = 0; }

    // Adds `count` bytes to the end and returns the first; the caller writes
    // them before anything reads them.
    std::uint8_t* Extend(std::size_t count) {
        if (count > capacity_ - size_) Grow(size_ + count);
        std::uint8_t* const added = bytes_.get() + size_;
        size_ += count;
        return added;
    }

    void Append(std::uint8_t value) { *Extend(1) = value; }
    // Characters as their bytes, in one block copy.
    void Append(std::string_view text) {
        const auto* const from = reinterpret_cast<const std::uint8_t*>(text.data());
        std::copy_n(from, text.size(), Extend(text.size()));
    }

    // Drops the bytes from `size` on; a larger size changes nothing.
    void Truncate(std::size_t size) noexcept { size_ = std::min(size, size_); }

private:
    // Doubling keeps appends amortised constant. Out of line, as the rare
    // case, so that Extend and Append stay small.
    [[gnu::noinline]] void Grow(std::size_t needed) {
        const std::size_t capacity = std::max({needed, 2 * capacity_, std::size_t{256}});
        auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        std::copy_n(bytes_.get(), size_, bytes.get());
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }

    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace scrivolt
