// Feeds arbitrary scripts to the compiler: every script must compile to some
// output or end with the conversion error, without reading past the script,
// and a single block's FillerBlock must stay whole (no write reaches back into
// the block's header).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "format/message_format.h"
#include "compiler/compile_state.h"
#include "compiler/script_compiler.h"
#include "compiler/script_scanner.h"
#include "platform/file_error.h"
#include "platform/seekable_buffer.h"

namespace {

class NullLog final : public platform::LogSink {
public:
    void AppendLine(std::string_view) override {}
};

// The announced message count when the script is compiled as one MES block.
std::optional<std::uint16_t> SingleBlockCount(const std::string& script) {
    platform::SeekableBuffer unused;
    scrivolt::CompileState state{script, unused};
    if (scrivolt::ReadContainerHeader(state)) return std::nullopt;
    state.ScriptPos = 0;
    return scrivolt::ReadBlockHeader(state).MessageCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the ANSI shift; the rest is the script.
    const bool ansiShift = (data[0] & 1) != 0;
    const std::string script(reinterpret_cast<const char*>(data + 1), size - 1);
    NullLog log;
    platform::SeekableBuffer output;
    try {
        scrivolt::CompileState state{script, output};
        scrivolt::CompileScript(state, scrivolt::EncoderServices{log, ansiShift});
        const auto count = SingleBlockCount(script);
        if (count && *count > 0) {
            const auto& bytes = output.Bytes();
            const std::size_t fillerAt = 2 + 2 * std::size_t{*count};
            const auto& filler = scrivolt::format::FillerBlock;
            if (!std::equal(filler.begin(), filler.end(), bytes.begin() + fillerAt)) std::abort();
        }
    } catch (const platform::ConversionError&) {
        // The script's own fault: the batch ends with this error.
    }
    return 0;
}
