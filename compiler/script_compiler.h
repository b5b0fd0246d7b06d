#pragma once
// Compiles a whole script: a BIN container when its first tag is "{BIN:xxxx}",
// else a single MES block at byte 0. Writes into the state's output image, so
// it works the same for a file and in memory.
#include <cstdint>

#include "compiler/compile_state.h"

namespace scrivolt {

// Writes the next MES block of the script at `blockStart`: its messages, then
// the count, the offset table and FillerBlock over the reserved space. Returns
// the output position where the block's message area ends, or `blockStart`
// (having written nothing) when the next tag is not a block header. Logs the
// count checks and "Размер (ориг/всего): ".
std::uint64_t CompileMesBlock(CompileState& state, const EncoderServices& services, std::uint64_t blockStart);

// Compiles the script from its start. The caller has built FillerBlock.
void CompileScript(CompileState& state, const EncoderServices& services);

}  // namespace scrivolt
