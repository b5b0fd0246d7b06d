#pragma once
// Where a spilling image goes: its temporary output, and, when there is one,
// the file that the output will replace. While the image matches that file
// nothing is written, so that an unchanged file need not be rewritten at all;
// from the first difference on, the matched part is copied from the target and
// the rest written as it comes.
//
// The image comes as windows in order from its start, then as patches: bytes
// written again below the windows, such as a block's offset table, which is
// written last into room left for it. That room is first a gap of zero bytes
// in its window; a gap that does not match the target is held, with the
// window's bytes there, until the patches over it are known.
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class TargetComparison;
class TemporaryOutput;

class ImageSpill {
public:
    // `previous` may be null: then every byte is written as it comes.
    ImageSpill(TemporaryOutput& output, TargetComparison* previous) : output_(&output), previous_(previous) {}
    // Compared with `original` only: nothing is ever written, and finishing
    // says whether the image is the original's bytes.
    explicit ImageSpill(TargetComparison& original) : output_(nullptr), previous_(&original) {}

    // The image's bytes from `from` to `to` in the next window are zero bytes
    // that no write has put there.
    void Gap(std::uint64_t from, std::uint64_t to);
    // The next window of the image, which starts at `offset`.
    void Window(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Bytes written again at `offset`, below the windows; the later wins.
    void Patch(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // After the last window and patch of an image of `size` bytes: true when
    // the target holds exactly the image, and nothing was written.
    bool FinishReportingUnchanged(std::uint64_t size);

private:
    struct Range {
        std::uint64_t From;
        std::uint64_t To;
    };
    struct Held {
        std::uint64_t Offset;
        std::vector<std::uint8_t> Bytes;
    };

    bool Comparing() const noexcept { return previous_ != nullptr && same_; }
    // The target turned out to differ: the matched part and the held gaps
    // are written, and every byte after them as it comes.
    void StopComparing();

    TemporaryOutput* output_;  // none when the image is only compared
    TargetComparison* previous_;
    bool same_ = true;
    std::uint64_t matched_ = 0;  // the image's first bytes, all the target's own
    std::vector<Range> gaps_;    // gaps of the next window
    std::vector<Held> held_;     // gaps that did not match, with the image's bytes there
};

}  // namespace platform
