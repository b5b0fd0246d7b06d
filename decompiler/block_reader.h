#pragma once
// Reading the tables of BIN containers and MES blocks, and decompiling one
// MES block message by message.
#include <cstdint>

#include "decompiler/decompile_context.h"

namespace scrivolt {

// Fills BlockCount, BlockOffsets and BlockSizes. A header that cannot be read
// whole is taken as one block at byte 16, of size 2.
void ReadContainerHeader(DecompileContext& context);

// Writes the script of the MES block of `blockSize` bytes at `blockStart`.
void DecompileMesBlock(DecompileContext& context, std::uint32_t blockSize, std::uint32_t blockStart);

}  // namespace scrivolt
