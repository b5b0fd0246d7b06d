#include "platform/seekable_buffer.h"

#include <algorithm>


namespace platform {

void SeekableBuffer::Write(std::span<const std::uint8_t> data) {
    if (data.empty()) return;  // writing nothing leaves a seek past the end without effect
    std::size_t at = position_ - base_;  // wraps round below the window
    if (at > bytes_.size()) {
        if (position_ < base_) {
            data = PatchBelowWindow(data);
            if (data.empty()) return;
            at = 0;
        }
        if (at > bytes_.size()) {  // the gap reads as zero bytes
            if (spill_) spill_->Gap(base_ + bytes_.size(), base_ + at);
            bytes_.resize(at);
        }
    }
    // Bytes over the image are overwritten; the rest is appended, with no zero
    // fill first.
    const std::size_t overwritten = std::min(data.size(), bytes_.size() - at);
    std::copy_n(data.begin(), overwritten, bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    bytes_.insert(bytes_.end(), data.begin() + static_cast<std::ptrdiff_t>(overwritten), data.end());
    position_ += data.size();
    // Only a write that grew the window can fill it, which leaves the position
    // at its end: the window is stored at once.
    if (bytes_.size() >= window_) StoreWindow();
}

void SeekableBuffer::SpillInto(TemporaryOutput& output, std::size_t window) { SpillInto(output, nullptr, window); }

void SeekableBuffer::SpillInto(TemporaryOutput& output, TargetComparison* previous, std::size_t window) {
    Clear();
    spill_.emplace(output, previous);
    window_ = window;
    // The window overruns its size by the write that fills it.
    bytes_.reserve(window + window / 4);
}

void SeekableBuffer::CompareWith(TargetComparison& original, std::size_t window) {
    Clear();
    spill_.emplace(original);
    window_ = window;
    bytes_.reserve(window + window / 4);
}

bool SeekableBuffer::FinishReportingUnchanged() {
    if (!spill_) return false;
    StoreWindow();
    // Patches never reach the stored window; among themselves the later wins.
    for (const Patch& patch : patches_) spill_->Patch(patch.Offset, patch.Bytes);
    const bool unchanged = spill_->FinishReportingUnchanged(base_);
    Clear();
    return unchanged;
}

// Keeps the part of `data` below the window as a patch; returns the rest.
std::span<const std::uint8_t> SeekableBuffer::PatchBelowWindow(std::span<const std::uint8_t> data) {
    const std::span<const std::uint8_t> below = data.first(std::min(data.size(), base_ - position_));
    // A write that starts in or at the end of the last patch joins it: the
    // table of a block goes word by word, yet is stored in one write.
    if (!patches_.empty() && position_ >= patches_.back().Offset &&
        position_ <= patches_.back().Offset + patches_.back().Bytes.size()) {
        std::vector<std::uint8_t>& last = patches_.back().Bytes;
        const std::size_t at = position_ - static_cast<std::size_t>(patches_.back().Offset);
        const std::size_t overwritten = std::min(below.size(), last.size() - at);
        std::copy_n(below.begin(), overwritten, last.begin() + static_cast<std::ptrdiff_t>(at));
        last.insert(last.end(), below.begin() + static_cast<std::ptrdiff_t>(overwritten), below.end());
    } else {
        patches_.push_back({position_, std::vector<std::uint8_t>(below.begin(), below.end())});
    }
    position_ += below.size();
    return data.subspan(below.size());
}

void SeekableBuffer::StoreWindow() {
    if (bytes_.empty()) return;
    spill_->Window(base_, bytes_);
    base_ += bytes_.size();
    bytes_.clear();
}

}  // namespace platform
