/*
 * Pairs punctuation characters with 16-bit codes in one constexpr table and looks them up in both
 * directions by a linear scan. A character or code without a row, such as a letter, gives nullopt.
 */
#pragma once
// The punctuation characters of extended codes, in the order the game lists them.
#include <array>
#include <cstdint>
#include <optional>

namespace scrivolt::format {

struct PunctuationEntry {
    char Character;
    std::uint16_t Code;
};

// The size has to match the rows: a larger one would leave zeroed entries, and '\0' would be found
// with code 0.
inline constexpr std::array<PunctuationEntry, 32> PunctuationTable = {{
    {',', 0x00E2}, {'.', 0x00E3}, {':', 0x00E5}, {';', 0x00E6}, {'?', 0x00E7}, {'!', 0x00E8},
    {'\'', 0x00EB}, {'`', 0x00EC}, {'^', 0x00EE}, {'_', 0x00F0}, {'/', 0x00FD}, {'\\', 0x00FE},
    {'~', 0x00FF}, {'|', 0x0101}, {'(', 0x0108}, {')', 0x0109}, {'[', 0x010C}, {']', 0x010D},
    {'{', 0x010E}, {'}', 0x010F}, {'+', 0x011A}, {'-', 0x011B}, {'=', 0x011F}, {'<', 0x0121},
    {'>', 0x0122}, {'"', 0x012B}, {'$', 0x012E}, {'%', 0x0131}, {'#', 0x0132}, {'&', 0x0133},
    {'*', 0x0134}, {'@', 0x0135},
}};

constexpr std::optional<std::uint16_t> PunctuationCode(char character) {
    for (const auto& entry : PunctuationTable)
        if (entry.Character == character) return entry.Code;
    return std::nullopt;
}

// No code stands in two rows, so 0x00E3 gives back '.' alone.
constexpr std::optional<char> PunctuationCharacter(std::uint16_t code) {
    for (const auto& entry : PunctuationTable)
        if (entry.Code == code) return entry.Character;
    return std::nullopt;
}

}  // namespace scrivolt::format
