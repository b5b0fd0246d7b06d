#pragma once
// Writes the new archive that a PackLayout describes, window by window, and
// checks it as it goes: each window, once written, is read back from the
// output file and compared with what every entry (and the header and table)
// must hold there: its replacement's bytes, read from the replacement file
// again, or for a kept entry (the layout's kept ranges) the bytes msg.arc has
// at the same place. The
// original and the output are each read once, a window at a time, so that
// the run touches little memory however large the archive. A large archive
// is written in a few ranges side by side, one thread each.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "unpacker/pack_layout.h"
#include "unpacker/pack_output.h"
#include "unpacker/raw_file.h"

namespace crateling {

// A stretch of the new archive whose bytes are known in advance, besides
// the kept entries.
struct CheckedStretch {
    enum class From {
        Memory,  // `Bytes`
        Source,  // source `Source` from its start (a replaced entry)
    };
    std::uint64_t Start = 0;
    std::uint64_t Length = 0;
    From What = From::Source;
    const std::uint8_t* Bytes = nullptr;
    std::uint32_t Source = 0;
};

// Reads `count` bytes of replacement source `source` at `offset`.
using ReadSource = std::function<void(std::uint32_t source, std::uint64_t offset, std::uint8_t* into, std::size_t count)>;
// A reader of the replacement sources with files of its own, one for each
// thread that writes a part of the archive.
using OpenSources = std::function<ReadSource()>;

struct ArchiveSources {
    const ArchiveFile& Archive;
    std::uint64_t OriginalSize;
    std::span<const std::uint8_t> HeaderTable;  // the new header and table
    OpenSources OpenReplacements;
};

// Called after each window is written and before it is read back; for a
// large archive, from several threads at once, each with windows of its own.
using AfterWindow = std::function<void(PackOutput& output, std::uint64_t start, std::size_t length)>;

// RuntimeFailure 154 at OutputCheck when a stretch reads back otherwise;
// the failures of reading msg.arc and of writing and reading the output.
void WriteCheckedArchive(PackOutput& output, const PackLayout& layout, const ArchiveSources& sources,
                         std::vector<CheckedStretch> stretches, const AfterWindow& afterWindow);

}  // namespace crateling
