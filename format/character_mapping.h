#pragma once
// The character mappings between the game's codes and script characters.
#include <array>
#include <cstdint>
#include <string>

#include "format/byte_lanes.h"

namespace scrivolt::format {

// The character that the ANSI shift makes of a single-byte code's character
// without it: 80 to BF move to А to я (C0 to FF). Every other piece of a
// script reads the same under both settings, so a script decompiled without
// the shift gives the one with it byte for byte; not the other way, as the
// shift gives each of those letters two codes.
constexpr std::uint8_t WithAnsiShift(std::uint8_t character) {
    return character >= 0x80 && character <= 0xBF ? static_cast<std::uint8_t>(character + 0x40) : character;
}

// Script character of a single-byte code (00 to DF). The caller doubles "{".
constexpr std::uint8_t DecodeSingleByte(std::uint8_t code, bool binMode, bool ansiShift) {
    std::uint8_t c = code;
    if (binMode && c != 0) c = static_cast<std::uint8_t>(0xE0 - c);
    const auto character = static_cast<std::uint8_t>(c + 0x20);
    return ansiShift ? WithAnsiShift(character) : character;
}

// DecodeSingleByte for every code at once, for the decoder's inner loop.
using SingleByteTable = std::array<std::uint8_t, 256>;
const SingleByteTable& SingleByteDecodeTable(bool binMode, bool ansiShift);

// DecodeSingleByte of sixteen codes at once, for long text: E0 less the code
// in BIN mode (00 stays 00), then 20 more, and 40 more for 80 to BF under the
// ANSI shift.
inline Bytes16 DecodeSingleBytes16(Bytes16 codes, bool binMode, bool ansiShift) {
    const Bytes16 flip = static_cast<Bytes16>(codes != 0) & SplatBytes16(binMode ? 0xFF : 0);
    const Bytes16 c = codes ^ ((codes ^ (0xE0 - codes)) & flip);
    const Bytes16 character = c + 0x20;
    const Bytes16 shifted = static_cast<Bytes16>(static_cast<Bytes16>(character - 0x80) < 0x40);
    return character + (shifted & SplatBytes16(ansiShift ? 0x40 : 0));
}

// Single-byte code of a script character outside a JAP run: the character
// less 20 (less 60 for А to я under the ANSI shift), counted down from E0 in
// BIN mode, where 00 stays 00. Written with masks instead of branches, so that
// a loop over a run of text with the mode fixed becomes vector operations.
constexpr std::uint8_t EncodeSingleByte(std::uint8_t character, bool binMode, bool ansiShift) {
    const int shift = static_cast<int>(ansiShift && character >= 0xC0) << 6;
    const auto code = static_cast<std::uint8_t>(character - shift - 0x20);
    const auto flip = static_cast<std::uint8_t>(-static_cast<int>(binMode && code != 0));  // all ones or none
    return static_cast<std::uint8_t>(code ^ ((code ^ (0xE0 - code)) & flip));
}

// Script text of an extended character code: one character, or "{JAP:xxxx}"
// for a code without one. The caller doubles "{".
std::string ExtendedCharText(std::uint16_t code);

// The one script character of an extended character code, or 0 for a code
// that is written as "{JAP:xxxx}".
char ExtendedCharacter(std::uint16_t code);

// Bytes of one script character inside a JAP run (a JAP code tag is the
// encoder's own business).
struct EncodedChar {
    std::uint8_t Bytes[3];
    std::uint8_t Size;
};
EncodedChar EncodeExtendedChar(std::uint8_t character);

}  // namespace scrivolt::format
