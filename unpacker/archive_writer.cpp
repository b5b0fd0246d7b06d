#include "unpacker/archive_writer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

#include "platform/processor_count.h"
#include "unpacker/failure.h"
#include "unpacker/message_archive.h"

namespace crateling {

namespace {

// Small enough that the buffers of a window stay in the processor's cache.
constexpr std::size_t Window = 128 * 1024;
// Ranges of fewer windows are not worth a thread of their own.
constexpr std::uint64_t MinWindowsPerRange = 64;
// Past four threads the file system's writes to one file take turns, and
// more threads only wait.
constexpr unsigned MaxRanges = 4;

[[noreturn]] void Mismatch() { throw RuntimeFailure(ErrorOutputMismatch, FailurePoint::OutputCheck); }

// A kept entry that reaches past the end of msg.arc: it cannot be copied, as
// it cannot be extracted.
[[noreturn]] void PastTheEnd() { throw RuntimeFailure(ErrorShortRead, FailurePoint::EntryRead); }

// Builds, writes and checks the windows of one range of the new archive,
// with buffers and open replacement files of its own, so that ranges can go
// on side by side.
class RangeWriter {
public:
    RangeWriter(PackOutput& output, const PackLayout& layout, const ArchiveSources& sources,
                const std::vector<CheckedStretch>& stretches, const AfterWindow& afterWindow)
        : output_(output), layout_(layout), sources_(sources), stretches_(stretches), afterWindow_(afterWindow),
          readReplacement_(sources.OpenReplacements()) {}

    // Windows from `begin` up to `end` (a window boundary, or the archive's
    // end); stops between windows once `stop` is set.
    void Write(std::uint64_t begin, std::uint64_t end, const std::atomic<bool>& stop) {
        const auto& pieces = layout_.Pieces;
        firstPiece_ = static_cast<std::size_t>(
            std::partition_point(pieces.begin(), pieces.end(),
                                 [begin](const LayoutPiece& piece) { return piece.Start + piece.Length <= begin; }) -
            pieces.begin());
        nextStretch_ = static_cast<std::size_t>(
            std::partition_point(stretches_.begin(), stretches_.end(),
                                 [begin](const CheckedStretch& stretch) { return stretch.Start < begin; }) -
            stretches_.begin());
        for (std::size_t s = 0; s < nextStretch_; ++s) {
            if (stretches_[s].Start + stretches_[s].Length > begin) open_.push_back(stretches_[s]);
        }
        const auto& kept = layout_.Kept;
        nextKept_ = static_cast<std::size_t>(
            std::partition_point(kept.begin(), kept.end(), [begin](const ByteRange& range) { return range.End <= begin; }) -
            kept.begin());
        for (std::uint64_t start = begin; start < end; start += Window) {
            if (stop.load(std::memory_order_relaxed)) return;
            WriteWindow(start, static_cast<std::size_t>(std::min<std::uint64_t>(Window, end - start)));
        }
        // Only a kept entry past the end of msg.arc can lie past the end of the new archive.
        if (end == layout_.TotalSize && (!open_.empty() || nextStretch_ < stretches_.size() ||
                                         nextKept_ < layout_.Kept.size())) {
            PastTheEnd();
        }
    }

private:
    // The replacement bytes read for the window, kept apart from what was
    // built, so that each is read from its file once and still checked
    // against the file's bytes, wherever the layout put them.
    struct ReadPart {
        std::uint32_t Source;
        std::uint64_t Offset;
        std::size_t Length;
        std::size_t At;  // in `replacement_`
    };

    void WriteWindow(std::uint64_t start, std::size_t length) {
        const std::uint64_t end = start + length;
        const auto originalLength = static_cast<std::size_t>(
            start < sources_.OriginalSize ? std::min<std::uint64_t>(length, sources_.OriginalSize - start) : 0);
        if (originalLength > 0) {
            sources_.Archive.ReadAt(original_.get(), originalLength, static_cast<std::int64_t>(start),
                                    FailurePoint::EntryRead);
        }

        const auto& pieces = layout_.Pieces;
        while (pieces[firstPiece_].Start + pieces[firstPiece_].Length <= start) ++firstPiece_;
        for (std::size_t p = firstPiece_; p < pieces.size() && pieces[p].Start < end; ++p) {
            const LayoutPiece& piece = pieces[p];
            const std::uint64_t from = std::max(start, piece.Start);
            const auto count = static_cast<std::size_t>(std::min(end, piece.Start + piece.Length) - from);
            std::uint8_t* to = built_.get() + (from - start);
            switch (piece.What) {
                case LayoutPiece::Kind::Original: std::memcpy(to, original_.get() + (from - start), count); break;
                case LayoutPiece::Kind::Zeros: std::memset(to, 0, count); break;
                case LayoutPiece::Kind::HeaderTable: std::memcpy(to, sources_.HeaderTable.data() + from, count); break;
                case LayoutPiece::Kind::Replacement:
                    readReplacement_(piece.Source, from - piece.Start, to, count);
                    if (readLength_ + count <= Window) {
                        std::memcpy(replacement_.get() + readLength_, to, count);
                        read_.push_back({piece.Source, from - piece.Start, count, readLength_});
                        readLength_ += count;
                    }
                    break;
            }
        }
        output_.WriteAt(start, built_.get(), length);
        if (afterWindow_) afterWindow_(output_, start, length);

        output_.ReadAt(start, readBack_.get(), length);
        while (nextStretch_ < stretches_.size() && stretches_[nextStretch_].Start < end) {
            open_.push_back(stretches_[nextStretch_++]);
        }
        for (const auto& stretch : open_) {
            const std::uint64_t from = std::max(start, stretch.Start);
            const std::uint64_t to = std::min(end, stretch.Start + stretch.Length);
            const auto count = static_cast<std::size_t>(to - from);
            const std::uint8_t* wanted = nullptr;
            switch (stretch.What) {
                case CheckedStretch::From::Memory: wanted = stretch.Bytes + (from - stretch.Start); break;
                case CheckedStretch::From::Source: {
                    const std::uint64_t offset = from - stretch.Start;
                    const auto part = std::find_if(read_.begin(), read_.end(), [&](const ReadPart& k) {
                        return k.Source == stretch.Source && k.Offset <= offset && offset + count <= k.Offset + k.Length;
                    });
                    if (part != read_.end()) {
                        wanted = replacement_.get() + part->At + (offset - part->Offset);
                    } else {
                        readReplacement_(stretch.Source, offset, spare_.get(), count);
                        wanted = spare_.get();
                    }
                    break;
                }
            }
            if (std::memcmp(readBack_.get() + (from - start), wanted, count) != 0) Mismatch();
        }
        // Kept entries hold the original's bytes at the same place.
        const auto& kept = layout_.Kept;
        for (std::size_t k = nextKept_; k < kept.size() && kept[k].Start < end; ++k) {
            const std::uint64_t from = std::max(start, kept[k].Start);
            const std::uint64_t to = std::min(end, kept[k].End);
            if (to > start + originalLength) PastTheEnd();
            if (std::memcmp(readBack_.get() + (from - start), original_.get() + (from - start),
                            static_cast<std::size_t>(to - from)) != 0) {
                Mismatch();
            }
        }
        while (nextKept_ < kept.size() && kept[nextKept_].End <= end) ++nextKept_;
        std::erase_if(open_, [end](const CheckedStretch& stretch) { return stretch.Start + stretch.Length <= end; });
        read_.clear();
        readLength_ = 0;
    }

    PackOutput& output_;
    const PackLayout& layout_;
    const ArchiveSources& sources_;
    const std::vector<CheckedStretch>& stretches_;  // by start
    const AfterWindow& afterWindow_;
    ReadSource readReplacement_;
    std::unique_ptr<std::uint8_t[]> original_ = Allocate(Window, FailurePoint::EntryMemory);
    std::unique_ptr<std::uint8_t[]> built_ = Allocate(Window, FailurePoint::EntryMemory);
    std::unique_ptr<std::uint8_t[]> readBack_ = Allocate(Window, FailurePoint::EntryMemory);
    std::unique_ptr<std::uint8_t[]> replacement_ = Allocate(Window, FailurePoint::EntryMemory);
    std::unique_ptr<std::uint8_t[]> spare_ = Allocate(Window, FailurePoint::EntryMemory);
    std::vector<ReadPart> read_;
    std::size_t readLength_ = 0;
    std::size_t firstPiece_ = 0;
    std::size_t nextStretch_ = 0;
    std::size_t nextKept_ = 0;  // the first kept range that ends past the windows done
    std::vector<CheckedStretch> open_;  // stretches that reach into the current window
};

std::uint64_t RangeCount(std::uint64_t windows) {
    const std::uint64_t threads = std::max(1u, std::min(MaxRanges, platform::UsableProcessorCount()));
    return std::clamp<std::uint64_t>(windows / MinWindowsPerRange, 1, threads);
}

}  // namespace

void WriteCheckedArchive(PackOutput& output, const PackLayout& layout, const ArchiveSources& sources,
                         std::vector<CheckedStretch> stretches, const AfterWindow& afterWindow) {
    std::erase_if(stretches, [](const CheckedStretch& stretch) { return stretch.Length == 0; });
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const CheckedStretch& a, const CheckedStretch& b) { return a.Start < b.Start; });

    // The windows in contiguous ranges, one thread each; the first range on
    // this thread. A failure stops the other ranges at their next window, and
    // the failure of the earliest range is the one reported, as a run from
    // start to end would have met it first.
    const std::uint64_t windows = (layout.TotalSize + Window - 1) / Window;
    const std::uint64_t ranges = RangeCount(windows);
    const auto rangeStart = [&](std::uint64_t range) {
        return std::min(layout.TotalSize, windows * range / ranges * Window);
    };
    std::vector<std::exception_ptr> failures(ranges);
    std::atomic<bool> stop{false};
    const auto writeRange = [&](std::uint64_t range) {
        try {
            RangeWriter(output, layout, sources, stretches, afterWindow).Write(rangeStart(range), rangeStart(range + 1), stop);
        } catch (...) {
            failures[range] = std::current_exception();
            stop = true;
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(ranges - 1);
    try {
        for (std::uint64_t range = 1; range < ranges; ++range) threads.emplace_back(writeRange, range);
    } catch (const std::system_error&) {
        // No thread to spare: the ranges not started are written here.
        for (std::uint64_t range = threads.size() + 1; range < ranges; ++range) writeRange(range);
    }
    writeRange(0);
    for (auto& thread : threads) thread.join();
    for (const auto& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace crateling
