#pragma once
// The table that MatchTagAt looks tags up in by their heads, and the lookup,
// inline for the encoder's loop; the table itself is placed at compile time
// in tag_heads.cpp.
//
// A tag is mostly a key as the decompiler writes it, then a tail of
// hexadecimal digits and bars: "JAP:4A03", "/JAP:|0183|". The head, the text
// up to its last byte that is no tail byte, is looked up whole; when no tail
// can lead from that head to an earlier key, the head's own match is the
// tag's. Any other tag goes to MatchTag.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace scrivolt::tag_scanning {

// Bytes that a tail may hold: hexadecimal digits and "|".
inline constexpr std::string_view TailText = "0123456789ABCDEFabcdef|";
inline constexpr auto TailBytes = [] {
    std::array<bool, 256> tail{};
    for (const char c : TailText) tail[static_cast<std::uint8_t>(c)] = true;
    return tail;
}();

// A head of up to 16 bytes as two words, its bytes in order from the low end
// of the first; bytes past the head are zero.
struct HeadWords {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;
    friend constexpr bool operator==(const HeadWords&, const HeadWords&) = default;
};
inline constexpr std::size_t LongestHead = 16;

// The words that keep the first n bytes, for n from 0 to 16.
inline constexpr auto HeadMasks = [] {
    std::array<HeadWords, LongestHead + 1> masks{};
    for (std::size_t n = 0; n <= LongestHead; ++n) {
        masks[n].Low = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
        masks[n].High = n <= 8 ? 0 : n >= 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (n - 8))) - 1;
    }
    return masks;
}();

struct HeadSlot {
    HeadWords Words;
    std::uint8_t Length = 0;  // 0: an empty slot
    std::uint8_t Entry = 0;   // MatchTag of the text
    bool AnyTail = false;     // no tail after the text can lead on to an earlier key
};

inline constexpr std::size_t HeadSlotCount = 256;

constexpr std::size_t SlotOf(const HeadWords& words, std::uint64_t multiplier) {
    return static_cast<std::size_t>(((words.Low ^ (words.High * 0x9E3779B97F4A7C15ULL)) * multiplier) >> 56);
}

// The keys, and their heads ("/STR:END" has the head "/STR:EN"), each with
// its match; placed by a multiplier under which no two share a slot.
struct HeadTable {
    std::array<HeadSlot, HeadSlotCount> Slots{};
    std::uint64_t Multiplier = 0;
};

extern const HeadTable Heads;

// The slot of the text's first `length` bytes (1 to 16) when the table holds
// them, else none. Reads 16 bytes from `text`.
inline const HeadSlot* FindHead(const char* text, std::size_t length) {
    HeadWords words;
    std::memcpy(&words.Low, text, sizeof words.Low);
    std::memcpy(&words.High, text + sizeof words.Low, sizeof words.High);
    words.Low &= HeadMasks[length].Low;
    words.High &= HeadMasks[length].High;
    const HeadSlot& slot = Heads.Slots[SlotOf(words, Heads.Multiplier)];
    return slot.Length == length && slot.Words == words ? &slot : nullptr;
}

}  // namespace scrivolt::tag_scanning
