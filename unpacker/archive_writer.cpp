#include "unpacker/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "unpacker/failure.h"
#include "unpacker/message_archive.h"

namespace crateling {

namespace {

// Small enough that the buffers of a window stay in the processor's cache.
constexpr std::size_t Window = 128 * 1024;

[[noreturn]] void Mismatch() { throw RuntimeFailure(ErrorOutputMismatch, FailurePoint::OutputCheck); }

// A kept entry that reaches past the end of msg.arc: it cannot be copied, as
// it cannot be extracted.
[[noreturn]] void PastTheEnd() { throw RuntimeFailure(ErrorShortRead, FailurePoint::EntryRead); }

}  // namespace

void WriteCheckedArchive(PackOutput& output, const PackLayout& layout, const ArchiveSources& sources,
                         std::vector<CheckedStretch> stretches, const AfterWindow& afterWindow) {
    const auto original = Allocate(Window, FailurePoint::EntryMemory);
    const auto built = Allocate(Window, FailurePoint::EntryMemory);
    const auto readBack = Allocate(Window, FailurePoint::EntryMemory);
    const auto replacement = Allocate(Window, FailurePoint::EntryMemory);
    const auto spare = Allocate(Window, FailurePoint::EntryMemory);
    // The replacement bytes read for the window, kept apart from what was
    // built, so that each is read from its file once and still checked
    // against the file's bytes, wherever the layout put them.
    struct ReadPart {
        std::uint32_t Source;
        std::uint64_t Offset;
        std::size_t Length;
        std::size_t At;  // in `replacement`
    };
    std::vector<ReadPart> read;
    std::size_t readLength = 0;
    std::erase_if(stretches, [](const CheckedStretch& stretch) { return stretch.Length == 0; });
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const CheckedStretch& a, const CheckedStretch& b) { return a.Start < b.Start; });
    std::size_t nextStretch = 0;
    std::vector<CheckedStretch> open;  // stretches that reach into the current window
    std::size_t firstPiece = 0;
    const auto& pieces = layout.Pieces;

    for (std::uint64_t start = 0; start < layout.TotalSize; start += Window) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(Window, layout.TotalSize - start));
        const std::uint64_t end = start + length;
        const auto originalLength = static_cast<std::size_t>(
            start < sources.OriginalSize ? std::min<std::uint64_t>(length, sources.OriginalSize - start) : 0);
        if (originalLength > 0) {
            sources.Archive.ReadAt(original.get(), originalLength, static_cast<std::int64_t>(start),
                                   FailurePoint::EntryRead);
        }

        while (pieces[firstPiece].Start + pieces[firstPiece].Length <= start) ++firstPiece;
        for (std::size_t p = firstPiece; p < pieces.size() && pieces[p].Start < end; ++p) {
            const LayoutPiece& piece = pieces[p];
            const std::uint64_t from = std::max(start, piece.Start);
            const auto count = static_cast<std::size_t>(std::min(end, piece.Start + piece.Length) - from);
            std::uint8_t* to = built.get() + (from - start);
            switch (piece.What) {
                case LayoutPiece::Kind::Original: std::memcpy(to, original.get() + (from - start), count); break;
                case LayoutPiece::Kind::Zeros: std::memset(to, 0, count); break;
                case LayoutPiece::Kind::HeaderTable: std::memcpy(to, sources.HeaderTable.data() + from, count); break;
                case LayoutPiece::Kind::Replacement:
                    sources.ReadReplacement(piece.Source, from - piece.Start, to, count);
                    if (readLength + count <= Window) {
                        std::memcpy(replacement.get() + readLength, to, count);
                        read.push_back({piece.Source, from - piece.Start, count, readLength});
                        readLength += count;
                    }
                    break;
            }
        }
        output.Write(built.get(), length);
        if (afterWindow) afterWindow(output, start, length);

        output.ReadAt(start, readBack.get(), length);
        while (nextStretch < stretches.size() && stretches[nextStretch].Start < end) open.push_back(stretches[nextStretch++]);
        for (const auto& stretch : open) {
            const std::uint64_t from = std::max(start, stretch.Start);
            const std::uint64_t to = std::min(end, stretch.Start + stretch.Length);
            const auto count = static_cast<std::size_t>(to - from);
            const std::uint8_t* wanted = nullptr;
            switch (stretch.What) {
                case CheckedStretch::From::Memory: wanted = stretch.Bytes + (from - stretch.Start); break;
                case CheckedStretch::From::Original:
                    if (to > start + originalLength) PastTheEnd();
                    wanted = original.get() + (from - start);
                    break;
                case CheckedStretch::From::Source: {
                    const std::uint64_t offset = from - stretch.Start;
                    const auto part = std::find_if(read.begin(), read.end(), [&](const ReadPart& k) {
                        return k.Source == stretch.Source && k.Offset <= offset && offset + count <= k.Offset + k.Length;
                    });
                    if (part != read.end()) {
                        wanted = replacement.get() + part->At + (offset - part->Offset);
                    } else {
                        sources.ReadReplacement(stretch.Source, offset, spare.get(), count);
                        wanted = spare.get();
                    }
                    break;
                }
            }
            if (std::memcmp(readBack.get() + (from - start), wanted, count) != 0) Mismatch();
        }
        std::erase_if(open, [end](const CheckedStretch& stretch) { return stretch.Start + stretch.Length <= end; });
        read.clear();
        readLength = 0;
    }
    // Only a kept entry past the end of msg.arc can lie past the end of the new archive.
    if (!open.empty() || nextStretch < stretches.size()) PastTheEnd();
}

}  // namespace crateling
