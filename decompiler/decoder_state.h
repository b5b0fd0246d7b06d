#pragma once
// The state of the message decoder, kept between steps and between the
// messages of one block.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/log_sink.h"

namespace scrivolt {

// What the decoder needs of its host: the log and the ANSI shift option,
// which stays fixed for a whole batch.
struct DecompileServices {
    platform::LogSink& Log;
    bool AnsiShift;
};

// One spacing code of a JAP or SPACING run: where it stands and its operand.
struct SpacingPair {
    std::uint8_t Position;
    std::uint8_t Operand;
};

struct DecoderState {
    std::vector<std::uint8_t> MessageBytes;  // the current message
    std::int32_t MessageSize = 0;
    std::int32_t ReadPos = 0;
    bool BinMode = false;
    std::uint32_t TagCount = 0;  // counted tags of the current block
    bool ExtMode = false;
    bool StringOpen = false;
    bool NextContinues = false;  // the last EXT string ended with code 10
    bool BodyStarted = false;    // the CR LF that starts the body has been written
    bool JapRunOpen = false;
    std::int32_t JapCount = 0;   // extended characters and FF FE spaces of the open JAP run
    bool SpacingRunOpen = false;
    std::int32_t RunCharCount = 0;  // script characters of the current text run
    std::vector<SpacingPair> Pairs;  // shared by JAP and SPACING runs
    std::string LogLine;  // where each log line is put together
};

}  // namespace scrivolt
