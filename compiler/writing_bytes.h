#pragma once
// The byte written for a script character outside a JAP run: CR is FF, LF is
// FD, everything else its single-byte code.
#include <cstddef>
#include <cstdint>

#include "format/character_mapping.h"
#include "format/message_format.h"

namespace scrivolt {

constexpr std::uint8_t WritingByte(std::uint8_t character, bool binMode, bool ansiShift) {
    const std::uint8_t code = format::EncodeSingleByte(character, binMode, ansiShift);
    const std::uint8_t lineCode = character == '\r' ? format::PrefixControl : format::ControlLineFeed;
    return character == '\r' || character == '\n' ? lineCode : code;
}

// Stores the writing bytes of `count` characters at `to`. The mode and the
// shift are fixed for the whole run, so the work is a few vector operations
// per sixteen characters, where a table takes a load for each one.
void WritePlainRun(const char* from, std::size_t count, std::uint8_t* to, bool binMode, bool ansiShift);

}  // namespace scrivolt
