#pragma once
// The message encoder: reads the script text of one message and writes the
// message's bytes into the output at its current position; and the output
// primitives for the headers written around the messages.
#include <cstdint>
#include <span>

#include "compiler/compile_state.h"

namespace scrivolt {

// Writes 16-bit words, each low byte first, at the output position in one
// write: a table written back below the stored part of the output is then
// kept as one patch rather than built up byte by byte.
void WriteWords(CompileState& state, std::span<const std::uint16_t> words);

// What ended a message's text.
enum class MessageStop : std::uint8_t {
    ScriptEnd,
    MessageEnd,    // "{@:xxxx}"
    BlockEnd,      // "{/MES:xxxx}": the text before it belongs to no message
    ContainerEnd,  // "{/BIN}"
};

struct EncodedMessage {
    MessageStop Stop = MessageStop::ScriptEnd;
    std::int32_t CountedTags = 0;       // counted tags read, the end tag's text included
    std::int32_t ExpectedTagCount = 0;  // the number that "{/MES:xxxx}" carries, when it is the stop
};

// Encodes from ScriptPos on until the script ends or a tag ends the message,
// its block or its container, and says which. The message's bytes go to
// OutFile at its position in one write when the call returns, or when a number
// field that is not hexadecimal raises platform::ConversionError. An end tag
// outside EXT strings replaces the last two bytes of the message (its line
// break), never bytes before the message. Irregular text is reported to the log.
EncodedMessage EncodeMessage(CompileState& state, const EncoderServices& services);

}  // namespace scrivolt
