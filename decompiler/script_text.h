#pragma once
// The script text of one message as the decoder builds it. The decoder makes
// room once per step for the most text the step can write, so characters and
// tags are then stored without a capacity check (and a call) each.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "format/hex_notation.h"

namespace scrivolt {

// A tag text of at most 16 characters, kept whole in a table so that it is
// stored with one fixed-size copy rather than a call sized by its length.
struct ShortText {
    static constexpr std::size_t Capacity = 16;
    constexpr ShortText() = default;  // the empty text
    template <std::size_t Length>
    consteval ShortText(const char (&text)[Length]) : Size(Length - 1) {
        static_assert(Length - 1 <= Capacity);
        for (std::size_t i = 0; i + 1 < Length; ++i) Characters[i] = text[i];
    }
    std::array<char, Capacity> Characters{};
    std::uint8_t Size = 0;
};

class ScriptText {
public:
    // Afterwards at least `count` more characters fit. Grows by doubling, and
    // only the written part is ever copied.
    void MakeRoom(std::size_t count) {
        if (capacity_ - size_ >= count) return;
        const std::size_t capacity = std::max(size_ + count, 2 * capacity_);
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    // The writes below need room made beforehand.
    void Put(char character) {
        assert(size_ < capacity_);
        data_[size_++] = character;
    }
    void Put(std::string_view text) {
        assert(text.size() <= capacity_ - size_);
        std::memcpy(data_.get() + size_, text.data(), text.size());
        size_ += text.size();
    }
    // Stores all of the text's places and keeps its size: needs room for
    // ShortText::Capacity characters.
    void PutShort(const ShortText& text) {
        assert(ShortText::Capacity <= capacity_ - size_);
        std::memcpy(data_.get() + size_, text.Characters.data(), ShortText::Capacity);
        size_ += text.Size;
    }
    void PutHex2(std::uint8_t value) {
        assert(capacity_ - size_ >= 2);
        format::PutHex2(End(), value);
        size_ += 2;
    }
    // Exactly four digits: every 16-bit value has at most four.
    void PutHex4(std::uint16_t value) {
        PutHex2(static_cast<std::uint8_t>(value >> 8));
        PutHex2(static_cast<std::uint8_t>(value & 0xFF));
    }
    // Puts `text` in front of what was written from `position` on.
    void Insert(std::size_t position, std::string_view text) {
        assert(position <= size_ && text.size() <= capacity_ - size_);
        char* const at = data_.get() + position;
        std::memmove(at + text.size(), at, size_ - position);
        std::memcpy(at, text.data(), text.size());
        size_ += text.size();
    }

    // Direct writing for tight loops: `End` is where the next character goes,
    // and `Advance` counts what was stored there.
    char* End() { return data_.get() + size_; }
    void Advance(std::size_t count) {
        assert(count <= capacity_ - size_);
        size_ += count;
    }

    std::size_t Size() const { return size_; }
    char Back() const { return data_[size_ - 1]; }
    std::string_view View() const { return {data_.get(), size_}; }
    void Clear() { size_ = 0; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace scrivolt
