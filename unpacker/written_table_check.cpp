#include "unpacker/written_table_check.h"

#include <algorithm>
#include <cstring>

#include "unpacker/failure.h"
#include "unpacker/little_endian.h"
#include "unpacker/message_archive.h"

namespace crateling {

namespace {

// Whole records at a time, so that none is split between two reads.
constexpr std::size_t Window = 4096 * EntryRecordSize;

[[noreturn]] void Mismatch() { throw RuntimeFailure(ErrorOutputMismatch, FailurePoint::OutputCheck); }

}  // namespace

void CheckWrittenTable(const PackOutput& output, const ArchiveFile& archive, std::uint64_t tableEnd,
                       const std::vector<Replacement>& replacements, const PackLayout& layout) {
    const auto written = Allocate(Window, FailurePoint::EntryMemory);
    const auto old = Allocate(Window, FailurePoint::EntryMemory);
    std::size_t k = 0;  // the next replacement, in table order
    for (std::uint64_t start = 0; start < tableEnd; start += Window) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(Window, tableEnd - start));
        output.ReadAt(start, written.get(), length);
        archive.ReadAt(old.get(), length, static_cast<std::int64_t>(start), FailurePoint::EntryTableRead);
        for (std::size_t at = 0; at < length; at += EntryRecordSize) {
            const std::uint64_t record = (start + at) / EntryRecordSize;  // 0: the header
            const std::uint8_t* ours = written.get() + at;
            const std::uint8_t* theirs = old.get() + at;
            if (record == 0 || k == replacements.size() || replacements[k].Entry != record - 1) {
                if (std::memcmp(ours, theirs, EntryRecordSize) != 0) Mismatch();
                continue;
            }
            if (LoadU32(ours + EntryDataOffset) != layout.Offsets[k] ||
                LoadU32(ours + EntryDataSize) != replacements[k].NewSize) {
                Mismatch();
            }
            // The fields between and after the offset and the size stay as they were.
            if (std::memcmp(ours + 4, theirs + 4, EntryDataSize - 4) != 0 ||
                std::memcmp(ours + EntryDataSize + 4, theirs + EntryDataSize + 4, EntryRecordSize - EntryDataSize - 4) != 0) {
                Mismatch();
            }
            ++k;
        }
    }
    if (k != replacements.size()) Mismatch();
}

}  // namespace crateling
