#pragma once
// The state of one script being compiled: the script text, the read position,
// the output image, the encoder's working storage and what the compile found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/byte_buffer.h"
#include "format/character_mapping.h"
#include "platform/log_sink.h"
#include "platform/seekable_buffer.h"

namespace scrivolt {

struct CompileState {
    CompileState(std::string scriptText, platform::SeekableBuffer& outFile)
        : CompileState(std::move(scriptText), std::string::npos, outFile) {}
    // The script is the first `scriptSize` bytes of `buffer`, reused from
    // file to file and never shrunk, so that its room is not filled again.
    CompileState(std::string buffer, std::size_t scriptSize, platform::SeekableBuffer& outFile)
        : ScriptText(std::move(buffer)),
          ScriptData(ScriptText.data()),
          ScriptSize(std::min(scriptSize, ScriptText.size())),
          OutFile(outFile) {}
    // The script read where it lies, not copied: it must outlast the compile.
    struct InPlace {
        std::string_view Script;
    };
    CompileState(InPlace script, platform::SeekableBuffer& outFile)
        : ScriptData(script.Script.data()), ScriptSize(script.Script.size()), OutFile(outFile) {}
    // ScriptData points into the state's own text.
    CompileState(const CompileState&) = delete;
    CompileState& operator=(const CompileState&) = delete;

    std::string_view Script() const noexcept { return {ScriptData, ScriptSize}; }

    std::string ScriptText;  // the script in its first ScriptSize bytes, Windows-1251, never changed here
    const char* ScriptData;  // the script: ScriptText's, or the one read where it lies
    std::size_t ScriptSize;
    std::size_t ScriptPos = 0;
    platform::SeekableBuffer& OutFile;

    // Working storage reused from message to message, so that the hot path
    // allocates nothing: the upper-cased text of the tag read last, the bytes
    // of the message being encoded before they go to OutFile, and the
    // encoder's JAP and SPACING runs.
    std::string TagText;
    ByteBuffer MessageBytes;
    ByteBuffer JapText;
    // Long stretches of the JAP run's text, read where they lie in the script
    // rather than copied: each stands before byte At of JapText.
    struct TextInPlace {
        std::size_t At;
        std::string_view Text;
    };
    std::vector<TextInPlace> JapTextInPlace;
    std::vector<format::EncodedChar> JapCodes;  // each code's bytes as written: E0 lo hi
    ByteBuffer SpacingBytes;

    bool BinMode = false;  // the script is compiled as a BIN container: set by the compiler, read by the encoder

    // What the log said of the whole script, for the batch to act on; the
    // compiler's alone to set.
    bool CountMismatch = false;  // a count of messages, blocks or counted tags differed from its marker
    bool TooLarge = false;       // a block too large for its offset table: the output would not read back
};

// What the encoder needs of its host: the log and the ANSI shift option.
struct EncoderServices {
    platform::LogSink& Log;
    bool AnsiShift;
};

}  // namespace scrivolt
