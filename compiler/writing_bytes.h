#pragma once
// The byte written for a script character outside a JAP run: CR is FF, LF is
// FD, everything else its single-byte code.
#include <cstddef>
#include <cstdint>

#include "format/byte_lanes.h"
#include "format/character_mapping.h"
#include "format/message_format.h"

namespace scrivolt {

constexpr std::uint8_t WritingByte(std::uint8_t character, bool binMode, bool ansiShift) {
    const std::uint8_t code = format::EncodeSingleByte(character, binMode, ansiShift);
    const std::uint8_t lineCode = character == '\r' ? format::PrefixControl : format::ControlLineFeed;
    return character == '\r' || character == '\n' ? lineCode : code;
}

// WritingByte of sixteen characters at once, the mode and the shift as masks.
inline format::Bytes16 WritingBytes16(format::Bytes16 c, bool binMode, bool ansiShift) {
    using format::Bytes16;
    using format::SplatBytes16;
    Bytes16 code = c - 0x20;
    code -= static_cast<Bytes16>(c >= 0xC0) & SplatBytes16(ansiShift ? 0x40 : 0);
    const Bytes16 flip = static_cast<Bytes16>(code != 0) & SplatBytes16(binMode ? 0xFF : 0);
    code = code ^ ((code ^ (0xE0 - code)) & flip);
    const Bytes16 cr = static_cast<Bytes16>(c == '\r');
    const Bytes16 lf = static_cast<Bytes16>(c == '\n');
    return (code & ~(cr | lf)) | (cr & format::PrefixControl) | (lf & format::ControlLineFeed);
}

// Stores the writing bytes of `count` characters at `to`. The mode and the
// shift are fixed for the whole run, so the work is a few vector operations
// per sixteen characters, where a table takes a load for each one.
void WritePlainRun(const char* from, std::size_t count, std::uint8_t* to, bool binMode, bool ansiShift);

}  // namespace scrivolt
