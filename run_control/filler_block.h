#pragma once
// The 80 bytes written after the offset table of every MES block that holds at
// least one message. Built once at start by every host, fixed afterwards.
#include <array>
#include <cstdint>

#include "format/message_format.h"

namespace scrivolt {

extern std::array<std::uint8_t, format::FillerBlockSize> FillerBlock;

// Fills FillerBlock from the built-in table, whose bytes are stored complemented.
void BuildFillerBlock();

}  // namespace scrivolt
