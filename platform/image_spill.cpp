/*
 * Compares an image with an existing file as it arrives and starts writing only once they differ.
 * Gap announces ranges for the next Window, which checks its bytes against the target and holds
 * mismatching gaps; Patch may then correct those held bytes. The first lasting difference leads to
 * StopComparing, which brings the output up to date, and later calls write straight through.
 * FinishReportingUnchanged settles what is still held.
 */
#include "platform/image_spill.h"

#include <algorithm>

#include "platform/target_comparison.h"
#include "platform/temporary_output.h"

namespace platform {

void ImageSpill::Gap(std::uint64_t from, std::uint64_t to) {
    if (Comparing()) gaps_.push_back({from, to});
}

void ImageSpill::Window(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (Comparing()) {
        // The window's bytes between its gaps must be the target's; a gap's
        // bytes may yet be written again, and are held when they differ.
        std::uint64_t at = offset;
        const std::uint64_t end = offset + bytes.size();
        const auto piece = [&](std::uint64_t from, std::uint64_t to) {
            return bytes.subspan(static_cast<std::size_t>(from - offset), static_cast<std::size_t>(to - from));
        };
        // Gaps must be in ascending order, apart from each other and inside the window. For a
        // window of 100 to 150 with a gap of 110 to 120, the loop compares 100 to 110 strictly,
        // then the gap, and leaves 120 to 150 to the code below.
        for (const Range& gap : gaps_) {
            const auto between = piece(at, gap.From);
            same_ = same_ && previous_->Holds(at, between.data(), between.size());
            const auto inGap = piece(gap.From, gap.To);
            if (same_ && !previous_->Holds(gap.From, inGap.data(), inGap.size()))
                held_.push_back({gap.From, std::vector<std::uint8_t>(inGap.begin(), inGap.end())});
            at = gap.To;
        }
        gaps_.clear();
        const auto rest = piece(at, end);
        same_ = same_ && previous_->Holds(at, rest.data(), rest.size());
        if (same_) {
            // This counts held gaps as matched although they differ; StopComparing makes up for
            // it.
            matched_ = end;
            return;
        }
        // `matched_` still ends before this window, so the copy covers the earlier ones and the
        // write below adds this one whole.
        StopComparing();
    }
    if (output_ != nullptr) output_->WriteAt(offset, bytes.data(), bytes.size());
}

void ImageSpill::Patch(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (Comparing()) {
        if (previous_->Holds(offset, bytes.data(), bytes.size())) {
            // The held gaps take the patch's bytes where it covers them.
            const std::uint64_t end = offset + bytes.size();
            for (Held& gap : held_) {
                const std::uint64_t from = std::max(offset, gap.Offset);
                const std::uint64_t to = std::min(end, gap.Offset + gap.Bytes.size());
                // Only the overlap is copied: a patch of 100 to 120 over a held gap of 110 to 130
                // replaces the gap's first 10 bytes with the patch's last 10.
                if (from >= to) continue;
                std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from - offset), to - from,
                            gap.Bytes.begin() + static_cast<std::ptrdiff_t>(from - gap.Offset));
            }
            return;
        }
        StopComparing();
    }
    if (output_ != nullptr) output_->WriteAt(offset, bytes.data(), bytes.size());
}

bool ImageSpill::FinishReportingUnchanged(std::uint64_t size) {
    if (!Comparing()) return false;
    // The size is needed as well: a target that is longer than the image would pass each
    // comparison of bytes.
    bool same = previous_->HasSize(size);
    for (const Held& gap : held_) same = same && previous_->Holds(gap.Offset, gap.Bytes.data(), gap.Bytes.size());
    if (!same) StopComparing();
    return same;
}

void ImageSpill::StopComparing() {
    same_ = false;
    if (output_ == nullptr) {
        held_.clear();
        gaps_.clear();
        return;
    }
    // The order matters: the copy brings the target's bytes into the held gaps too, and the
    // image's own must then overwrite them.
    previous_->CopyMatchedInto(*output_, matched_);
    for (const Held& gap : held_) output_->WriteAt(gap.Offset, gap.Bytes.data(), gap.Bytes.size());
    held_.clear();
    gaps_.clear();
}

}  // namespace platform
