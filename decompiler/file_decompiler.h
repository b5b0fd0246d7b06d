#pragma once
// Decompiles one message file: a single MES block (.mes) or a BIN container.
// Used by the decompile batch and by anything that needs a script in memory.
#include "decompiler/decoder_state.h"
#include "platform/byte_source.h"
#include "platform/text_sink.h"

namespace scrivolt {

// The whole input is one MES block.
void DecompileMesFile(platform::ByteSource& input, platform::TextSink& script, const DecompileServices& services);

// The input is a BIN container; logs "Блок: k" before each block when it has more than one.
void DecompileBinFile(platform::ByteSource& input, platform::TextSink& script, const DecompileServices& services);

}  // namespace scrivolt
