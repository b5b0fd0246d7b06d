#include "unpacker/pack_layout.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace crateling {

namespace {

constexpr std::uint32_t MaxAlignment = 2048;

struct Range {
    std::uint64_t Start = 0;
    std::uint64_t End = 0;  // one past the last byte
    bool Empty() const noexcept { return End <= Start; }
};

// Sorted, disjoint and not touching; empty ranges dropped.
std::vector<Range> Merge(std::vector<Range> ranges) {
    std::erase_if(ranges, [](const Range& range) { return range.Empty(); });
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.Start < b.Start; });
    std::vector<Range> merged;
    for (const auto& range : ranges) {
        if (!merged.empty() && range.Start <= merged.back().End) {
            merged.back().End = std::max(merged.back().End, range.End);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

// Whether `range` shares a byte with any of the merged `ranges`.
bool Intersects(const std::vector<Range>& ranges, const Range& range) {
    if (range.Empty()) return false;
    // The ends of merged ranges ascend like their starts.
    const auto found = std::upper_bound(ranges.begin(), ranges.end(), range.Start,
                                        [](std::uint64_t start, const Range& r) { return start < r.End; });
    return found != ranges.end() && found->Start < range.End;
}

// The parts of `range` outside the merged `ranges`, appended to `out`.
void Subtract(const Range& range, const std::vector<Range>& ranges, std::vector<Range>& out) {
    if (range.Empty()) return;
    std::uint64_t at = range.Start;
    auto it = std::upper_bound(ranges.begin(), ranges.end(), range.Start,
                               [](std::uint64_t start, const Range& r) { return start < r.End; });
    for (; it != ranges.end() && it->Start < range.End; ++it) {
        if (it->Start > at) out.push_back({at, it->Start});
        at = std::max(at, it->End);
    }
    if (at < range.End) out.push_back({at, range.End});
}

// Ranges placed one by one, checked against each other as they come.
class PlacedRanges {
public:
    bool Intersects(const Range& range) const {
        if (range.Empty()) return false;
        auto next = byStart_.lower_bound(range.Start);
        if (next != byStart_.end() && next->first < range.End) return true;
        if (next == byStart_.begin()) return false;
        return std::prev(next)->second > range.Start;
    }
    void Add(const Range& range) {
        if (range.Empty()) return;
        byStart_.emplace(range.Start, range.End);
        end_ = std::max(end_, range.End);
    }
    std::uint64_t End() const noexcept { return end_; }
    std::vector<Range> All() const {
        std::vector<Range> all;
        for (const auto& [start, end] : byStart_) all.push_back({start, end});
        return all;
    }

private:
    std::map<std::uint64_t, std::uint64_t> byStart_;
    std::uint64_t end_ = 0;
};

std::uint64_t AlignUp(std::uint64_t value, std::uint32_t alignment) noexcept {
    const std::uint64_t rest = value % alignment;
    return rest == 0 ? value : value + (alignment - rest);
}

}  // namespace

std::uint32_t ArchiveAlignment(const std::vector<LayoutEntry>& entries) noexcept {
    std::uint32_t alignment = MaxAlignment;
    for (const auto& entry : entries) {
        while (alignment > 1 && entry.Offset % alignment != 0) alignment >>= 1;
    }
    return alignment;
}

PackLayout PlanLayout(const std::vector<LayoutEntry>& entries, std::uint64_t tableEnd, std::uint64_t originalSize) {
    const std::size_t count = entries.size();
    PackLayout layout;
    layout.Alignment = ArchiveAlignment(entries);
    layout.Offsets.resize(count);
    layout.Sizes.resize(count);
    layout.Moved.assign(count, false);

    // The slot of an entry ends at the next greater offset of any entry.
    std::vector<std::uint64_t> offsets;
    offsets.reserve(count);
    for (const auto& entry : entries) offsets.push_back(entry.Offset);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());

    // What no replacement may overwrite: the header, the table and every kept entry.
    std::vector<Range> locked = {{0, tableEnd}};
    for (const auto& entry : entries) {
        if (!entry.Source) locked.push_back({entry.Offset, std::uint64_t{entry.Offset} + entry.Size});
    }
    locked = Merge(std::move(locked));

    // Entries at the same offset replaced from the same source share one copy.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> placedBy;
    std::vector<bool> placed(count, false);
    PlacedRanges ranges;
    const auto place = [&](std::size_t i, std::uint64_t at, bool moved) {
        layout.Offsets[i] = at;
        layout.Sizes[i] = entries[i].NewSize;
        layout.Moved[i] = moved;
        placed[i] = true;
        ranges.Add({at, at + entries[i].NewSize});
        placedBy.emplace(std::pair(entries[i].Offset, *entries[i].Source), i);
    };

    // First every replacement that stays, so that none moved to the end
    // takes the room the last entry grows into.
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutEntry& entry = entries[i];
        if (!entry.Source) {
            layout.Offsets[i] = entry.Offset;
            layout.Sizes[i] = entry.Size;
            continue;
        }
        if (placedBy.contains({entry.Offset, *entry.Source})) continue;
        const auto next = std::upper_bound(offsets.begin(), offsets.end(), std::uint64_t{entry.Offset});
        const bool fitsSlot = next == offsets.end() || entry.NewSize <= *next - entry.Offset;
        const Range range{entry.Offset, entry.Offset + entry.NewSize};
        if (fitsSlot && !Intersects(locked, range) && !ranges.Intersects(range)) place(i, entry.Offset, false);
    }
    // Then the others, in table order, each at the aligned end of what is there.
    std::uint64_t end = std::max(originalSize, locked.empty() ? 0 : locked.back().End);
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutEntry& entry = entries[i];
        if (!entry.Source || placed[i] || placedBy.contains({entry.Offset, *entry.Source})) continue;
        const std::uint64_t at = AlignUp(std::max(end, ranges.End()), layout.Alignment);
        place(i, at, true);
        end = at + entry.NewSize;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!entries[i].Source || placed[i]) continue;
        const std::size_t first = placedBy.at({entries[i].Offset, *entries[i].Source});
        layout.Offsets[i] = layout.Offsets[first];
        layout.Sizes[i] = layout.Sizes[first];
        layout.Moved[i] = layout.Moved[first];
    }
    layout.TotalSize = std::max(originalSize, ranges.End());

    // Freed bytes: the old data of replaced entries that nothing kept or placed uses.
    std::vector<Range> used = locked;
    const std::vector<Range> placedRanges = ranges.All();
    used.insert(used.end(), placedRanges.begin(), placedRanges.end());
    used = Merge(std::move(used));
    std::vector<Range> zeros;
    for (const auto& entry : entries) {
        if (!entry.Source) continue;
        const Range old{entry.Offset, std::min(originalSize, std::uint64_t{entry.Offset} + entry.Size)};
        Subtract(old, used, zeros);
    }
    zeros = Merge(std::move(zeros));

    // The pieces that differ from the original, then the stretches between them.
    std::vector<LayoutPiece> overlays;
    overlays.push_back({LayoutPiece::Kind::HeaderTable, 0, tableEnd, 0});
    for (const auto& [key, i] : placedBy) {
        if (layout.Sizes[i] > 0) {
            overlays.push_back({LayoutPiece::Kind::Replacement, layout.Offsets[i], layout.Sizes[i], key.second});
        }
    }
    for (const auto& zero : zeros) overlays.push_back({LayoutPiece::Kind::Zeros, zero.Start, zero.End - zero.Start, 0});
    std::sort(overlays.begin(), overlays.end(),
              [](const LayoutPiece& a, const LayoutPiece& b) { return a.Start < b.Start; });
    std::uint64_t at = 0;
    const auto fill = [&](std::uint64_t until) {
        if (at < until && at < originalSize) {
            const std::uint64_t stop = std::min(until, originalSize);
            layout.Pieces.push_back({LayoutPiece::Kind::Original, at, stop - at, 0});
            at = stop;
        }
        if (at < until) {
            layout.Pieces.push_back({LayoutPiece::Kind::Zeros, at, until - at, 0});
            at = until;
        }
    };
    for (const auto& overlay : overlays) {
        if (overlay.Length == 0) continue;
        fill(overlay.Start);
        layout.Pieces.push_back(overlay);
        at = overlay.Start + overlay.Length;
    }
    fill(layout.TotalSize);
    return layout;
}

}  // namespace crateling
