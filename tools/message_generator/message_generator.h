#pragma once
// Synthetic message files for tests, the sample workspace, fuzz seeds and the
// benchmark. The same seed gives the same bytes on every machine.
//
// Canonical files are byte for byte what the compile batch writes for the
// script that the decompile batch writes from them, so decompiling and
// compiling one back gives the same file. They hold every code of the format
// in both modes. Irregular files hold what the game never writes (random bytes,
// broken tables, cut strings, bad end codes) and only promise to decompile.
#include <cstddef>
#include <cstdint>

#include "tools/message_generator/message_writer.h"
#include "tools/message_generator/random.h"

namespace scrivolt::generator {

// What the messages are made of.
enum class Content {
    Coverage,  // every code often: for tests and fuzz seeds
    Prose,     // mostly words, with line breaks and colours, as a game's text
};

struct GeneratorOptions {
    // Use only codes whose characters survive the ANSI shift, so that the file
    // round-trips with the shift on as well as off; Cyrillic text is then
    // written at the codes that the shift shows as Windows-1251 letters.
    bool AnsiShift = false;
    // The file grows until it holds about this many bytes.
    std::size_t TargetSize = 4096;
    // BIN containers: 1 to MaxBlocks blocks, more when TargetSize needs them
    // (a MES block stays well below its 128 KB limit).
    std::uint32_t MaxBlocks = 4;
    // Also codes without a tag of their own ({FFxx}, {DRV:xx/yy}, unknown end
    // codes): they round-trip too, and the decoder reports each in the log.
    bool UnknownCodes = true;
    Content Mix = Content::Coverage;
};

// A single MES block, as a .mes file.
Bytes GenerateMesFile(Random& random, const GeneratorOptions& options);

// A BIN container, as a message_*.bin file.
Bytes GenerateBinFile(Random& random, const GeneratorOptions& options);

// One canonical message: strings with their end words, EXT strings, or nothing.
Bytes GenerateMessage(Random& random, bool binMode, const GeneratorOptions& options);

enum class FileKind { Mes, Bin };

// A file the game would never hold, of about `targetSize` bytes: random bytes,
// canonical files with broken tables, cut strings and damaged codes, or
// messages built from irregular codes.
Bytes GenerateIrregularFile(Random& random, FileKind kind, std::size_t targetSize);

}  // namespace scrivolt::generator
