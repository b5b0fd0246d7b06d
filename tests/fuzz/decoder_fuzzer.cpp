// Feeds arbitrary bytes to the decompiler as a .mes file or a BIN container:
// every input must decompile to some script without reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "decompiler/file_decompiler.h"
#include "platform/byte_source.h"

namespace {

class NullLog final : public platform::LogSink {
public:
    void AppendLine(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the kind of file and the ANSI shift.
    const std::uint8_t mode = data[0];
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    NullLog log;
    const scrivolt::DecompileServices services{log, (mode & 2) != 0};
    platform::MemorySource input(file);
    platform::StringSink script;
    if (mode & 1) scrivolt::DecompileBinFile(input, script, services);
    else scrivolt::DecompileMesFile(input, script, services);
    return 0;
}
