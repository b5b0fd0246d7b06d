#pragma once
// Runs the encoder or the whole-script compiler over a script held in a test.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_state.h"
#include "compiler/message_encoder.h"
#include "compiler/script_compiler.h"
#include "platform/seekable_buffer.h"
#include "tests/support/recording_host.h"
#include "tests/support/workspace.h"

namespace compiler_tests {

struct EncodeResult {
    testing_support::Bytes Bytes;
    std::int32_t TagCount = 0;  // of EncodeOne's message
    std::vector<std::string> Log;
    bool TooLarge = false;
};

// One EncodeMessage call from output position 0.
inline EncodeResult EncodeOne(std::string_view script, bool binMode = false, bool ansiShift = false) {
    platform::SeekableBuffer output;
    scrivolt::CompileState state{std::string(script), output};
    state.BinMode = binMode;
    testing_support::RecordingHost log;
    const scrivolt::EncodedMessage message = scrivolt::EncodeMessage(state, scrivolt::EncoderServices{log, ansiShift});
    return {output.Bytes(), message.CountedTags, log.Log};
}

// The whole script, as the compile batch writes one file.
inline EncodeResult CompileWhole(std::string_view script, bool ansiShift = false) {
    platform::SeekableBuffer output;
    scrivolt::CompileState state{std::string(script), output};
    testing_support::RecordingHost log;
    scrivolt::CompileScript(state, scrivolt::EncoderServices{log, ansiShift});
    EncodeResult result;
    result.Bytes = output.Bytes();
    result.Log = log.Log;
    result.TooLarge = state.TooLarge;
    return result;
}

}  // namespace compiler_tests
