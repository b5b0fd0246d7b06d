#pragma once
// The state of decompiling one message file: its input, its script, its
// tables and the decoder's state.
#include <cstdint>
#include <vector>

#include "decompiler/decoder_state.h"
#include "decompiler/script_text.h"
#include "platform/byte_source.h"
#include "platform/text_sink.h"

namespace scrivolt {

struct DecompileContext {
    DecompileContext(platform::ByteSource& inputFile, platform::TextSink& scriptFile, const DecompileServices& services)
        : InputFile(inputFile), ScriptFile(scriptFile), Services(services) {}

    platform::ByteSource& InputFile;
    platform::TextSink& ScriptFile;
    const DecompileServices& Services;

    std::uint32_t BlockCount = 0;
    std::vector<std::uint32_t> BlockOffsets;  // BlockCount + 1 entries, the last is the file's size
    std::vector<std::uint32_t> BlockSizes;
    std::uint16_t MessageCount = 0;
    std::vector<std::uint16_t> MessageOffsets;  // MessageCount + 1 entries, in words; the last is the block's end
    DecoderState Decoder;
    // The text of the message being decoded, with room kept from block to
    // block: a container's blocks reuse what the first ones made.
    ScriptText MessageText;
};

}  // namespace scrivolt
