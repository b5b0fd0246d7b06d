#pragma once
// An output image: writes go to the current position, a seek may go past the
// end, and the gap reads as zero bytes, as in a file. The image is held in
// memory whole, or, when it spills into a temporary output, only its newest
// part is: the rest is in the file already.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/image_spill.h"

namespace platform {


class SeekableBuffer {
public:
    // How many bytes a spilling image gathers before it stores them.
    static constexpr std::size_t DefaultWindow = std::size_t{256} * 1024;

    void WriteByte(std::uint8_t value) {
        // Below the window the difference wraps round and is no index either.
        const std::size_t at = position_ - base_;
        if (at < bytes_.size()) {
            bytes_[at] = value;
            ++position_;
        } else {
            Write(std::span<const std::uint8_t>(&value, 1));
        }
    }
    void Write(std::span<const std::uint8_t> data);

    // Starts an empty image that goes to `output` as it is built: a write
    // that brings the bytes in memory to `window` or more stores them in the
    // output and lets them go (their room is kept). Writes below what was
    // stored (the tables written when a block ends) are kept in memory until
    // the image is finished. The output gets positioned writes only.
    void SpillInto(TemporaryOutput& output, std::size_t window = DefaultWindow);
    // The same, comparing the image as it goes with `previous`, the file that
    // the output will replace (see ImageSpill): an image equal to it is not
    // written at all.
    void SpillInto(TemporaryOutput& output, TargetComparison* previous, std::size_t window = DefaultWindow);
    // Starts an empty image that is only compared with `original` as it is
    // built, a window at a time, and never stored: finishing it says whether
    // it is the original's bytes. A difference ends the comparing; the rest of the
    // image is then let go as it comes.
    void CompareWith(TargetComparison& original, std::size_t window = DefaultWindow);
    // Stores the rest of a spilling image in its output and empties the image
    // as Clear does; an image held in memory is left as it is. True when the
    // image was compared and found equal to the file it would replace (or to
    // the original it is compared with): then nothing at all was written.
    bool FinishReportingUnchanged();

    // Empties the image for the next file, and ends its spilling; its room
    // stays, so that the pages it has touched are not faulted in again.
    void Clear() noexcept {
        bytes_.clear();
        position_ = 0;
        base_ = 0;
        spill_.reset();
        window_ = NoWindow;
        patches_.clear();
    }
    // Makes room for `size` bytes in all, so that growing costs no copies.
    // An empty image lets its old room go first, so that the old and the new
    // are never held at once.
    void Reserve(std::size_t size) {
        if (bytes_.empty() && size > bytes_.capacity()) std::vector<std::uint8_t>().swap(bytes_);
        bytes_.reserve(size);
    }

    // Room for writes of `bytes` in all from the position on, made at once
    // so that an image held in memory does not grow by copies. A spilling
    // image stores its window as that fills, and takes no room for them.
    void ExpectWrite(std::size_t bytes) {
        if (spill_) return;
        const std::size_t end = std::max(bytes_.size(), position_) + bytes;
        if (end > bytes_.capacity()) bytes_.reserve(end);
    }

    void Seek(std::uint64_t position) { position_ = static_cast<std::size_t>(position); }
    std::uint64_t Position() const noexcept { return position_; }

    // The bytes written so far; a seek past the end without a write adds
    // nothing. The whole image only while nothing has spilled: a spilling
    // image holds here only the bytes after its last stored part.
    const std::vector<std::uint8_t>& Bytes() const noexcept { return bytes_; }
    // The same handed over rather than copied; the image is left empty, as
    // after Clear, and without its room.
    std::vector<std::uint8_t> TakeBytes() noexcept {
        std::vector<std::uint8_t> bytes = std::move(bytes_);
        Clear();
        return bytes;
    }

private:
    static constexpr std::size_t NoWindow = std::numeric_limits<std::size_t>::max();

    // Bytes written below the window, stored after it.
    struct Patch {
        std::uint64_t Offset;
        std::vector<std::uint8_t> Bytes;
    };

    std::span<const std::uint8_t> PatchBelowWindow(std::span<const std::uint8_t> data);
    void StoreWindow();

    std::vector<std::uint8_t> bytes_;    // the image from base_ on
    std::size_t position_ = 0;
    std::size_t base_ = 0;               // the image below it is in the output
    std::optional<ImageSpill> spill_;     // where the image spills, if it does
    std::size_t window_ = NoWindow;      // never reached while nothing spills
    std::vector<Patch> patches_;         // in the order written; contiguous ones merged
};

}  // namespace platform
