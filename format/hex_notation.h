#pragma once
// Numbers in tags: upper-case hexadecimal, hex2 for a byte, hex4 (at least four
// digits) for a count or an index.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace scrivolt::format {

inline constexpr char HexDigits[] = "0123456789ABCDEF";

// The two digits of every byte, so that the decoder's hex2 is one lookup and
// one two-character store rather than a digit at a time.
inline constexpr auto HexPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t value = 0; value < pairs.size(); ++value) pairs[value] = {HexDigits[value >> 4], HexDigits[value & 0x0F]};
    return pairs;
}();

// Writes hex2 of `value` at `out`, which has room for it; returns the end.
inline char* PutHex2(char* out, std::uint8_t value) {
    std::memcpy(out, HexPairs[value].data(), 2);
    return out + 2;
}

inline void AppendHex2(std::string& out, std::uint8_t value) {
    const char text[2] = {HexDigits[value >> 4], HexDigits[value & 0x0F]};
    out.append(text, 2);
}

inline void AppendHex4(std::string& out, std::uint32_t value) {
    int digits = 4;
    while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
    char text[8];
    for (int i = 0; i < digits; ++i) text[i] = HexDigits[(value >> (4 * (digits - 1 - i))) & 0x0F];
    out.append(text, static_cast<std::size_t>(digits));
}

inline std::string Hex2(std::uint8_t value) {
    std::string out;
    AppendHex2(out, value);
    return out;
}

inline std::string Hex4(std::uint32_t value) {
    std::string out;
    AppendHex4(out, value);
    return out;
}

}  // namespace scrivolt::format
