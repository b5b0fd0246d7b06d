#pragma once
// Compiles a whole script: a BIN container when its first tag is "{BIN:xxxx}",
// else a single MES block at byte 0. Writes into the state's output image, so
// it works the same for a file and in memory.
#include <cstdint>
#include <optional>

#include "compiler/compile_state.h"
#include "format/message_format.h"

namespace scrivolt {

// Writes the next MES block of the script at `blockStart`: its messages, then
// the count, the offset table and the FillerBlock over the reserved space. Returns
// the output position where the block's message area ends, or `blockStart`
// (having written nothing) when the next tag is not a block header. Logs the
// count checks and "Размер (ориг/всего): ".
std::uint64_t CompileMesBlock(CompileState& state, const EncoderServices& services, std::uint64_t blockStart);

// A container's table holds each block's offset from the file's start as a
// 32-bit number. Where the block after one that ends at `end` starts (the
// next 16-byte boundary), or none when that is past what the table can hold.
constexpr std::optional<std::uint32_t> NextBlockOffset(std::uint64_t end) noexcept {
    const std::uint64_t next = format::RoundUpTo16(end);
    if (next > format::LargestBinOffset) return std::nullopt;
    return static_cast<std::uint32_t>(next);
}

// Compiles the script from its start.
void CompileScript(CompileState& state, const EncoderServices& services);

// Compiles the script as CompileScript compiles it led by "{MES:nnnn}" (by
// "{BIN:0001}{MES:nnnn}" when `container`), `messageCount` the nnnn, and ended
// by "{/MES:0000}" (and "{/BIN}"): the script is then the block's messages
// alone, so that a block can be compiled from where its messages lie.
void CompileBlockOfMessages(CompileState& state, const EncoderServices& services, std::uint16_t messageCount,
                            bool container);

}  // namespace scrivolt
