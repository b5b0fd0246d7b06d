#pragma once
// The state of the message decoder, kept between steps and between the
// messages of one block.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log_sink.h"

namespace scrivolt {

// The messages with text to translate among those decompiled, by a rule
// that is the owner's: the decompiler only hands it each message's text.
struct TextMessageCount {
    bool (*HoldsText)(std::string_view messageText);
    std::uint64_t Count = 0;
};

// What the decoder needs of its host: the log and the ANSI shift option,
// which stays fixed for a whole batch, and where to count the messages with
// text (none: not counted).
struct DecompileServices {
    platform::LogSink& Log;
    bool AnsiShift;
    TextMessageCount* TextMessages = nullptr;
};

// One spacing code of a JAP or SPACING run: where it stands and its operand.
struct SpacingPair {
    std::uint8_t Position;
    std::uint8_t Operand;
};

struct DecoderState {
    // The current message, from MessageStart on: the block reader keeps all
    // that its block's messages reach there, as a damaged table may make
    // them overlap.
    std::vector<std::uint8_t> MessageBytes;
    std::int32_t MessageStart = 0;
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
    // Built over MessageBytes for a block whose messages overlap (see
    // BuildSkipTables), empty otherwise: from each place of MessageBytes, the
    // next 00 80 and the next FF FF word read from there.
    std::vector<std::int32_t> NextStringStarts;
    std::vector<std::int32_t> NextEndMarks;
};

}  // namespace scrivolt
