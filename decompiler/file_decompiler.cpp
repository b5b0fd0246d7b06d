#include "decompiler/file_decompiler.h"

#include <string>

#include "decompiler/block_reader.h"
#include "format/hex_notation.h"

namespace scrivolt {

void DecompileMesFile(platform::ByteSource& input, platform::TextSink& script, const DecompileServices& services) {
    DecompileContext context{input, script, services};
    context.Decoder.BinMode = false;
    DecompileMesBlock(context, static_cast<std::uint32_t>(input.Size()), 0);
}

void DecompileBinFile(platform::ByteSource& input, platform::TextSink& script, const DecompileServices& services) {
    DecompileContext context{input, script, services};
    ReadContainerHeader(context);
    std::string marker = "{BIN:";
    format::AppendHex4(marker, context.BlockCount);
    marker += '}';
    script.Write(marker);
    // Set once, before the first block: ResetForMessage leaves the mode alone, and it selects the
    // control code table and character mapping.
    context.Decoder.BinMode = true;
    for (std::uint32_t k = 0; k < context.BlockCount; ++k) {
        if (context.BlockCount > 1) services.Log.AppendLine("Блок: " + std::to_string(k + 1));
        // After an unreadable header, a file of 16 bytes or more gets one pass, with start 16 and
        // size 18 - 16 = 2.
        DecompileMesBlock(context, context.BlockSizes[k], context.BlockOffsets[k]);
    }
    script.Write("{/BIN}");
}

}  // namespace scrivolt
