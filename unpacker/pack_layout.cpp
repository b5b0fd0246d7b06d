#include "unpacker/pack_layout.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace crateling {

namespace {

constexpr std::uint32_t MaxAlignment = 2048;
constexpr std::uint64_t NoLimit = ~std::uint64_t{0};

using Range = ByteRange;

// Sorted, disjoint and not touching; empty ranges dropped. In place, so
// that a list as long as the table is never held twice.
void Merge(std::vector<Range>& ranges) {
    std::erase_if(ranges, [](const Range& range) { return range.Empty(); });
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.Start < b.Start; });
    std::size_t merged = 0;
    for (const Range& range : ranges) {
        if (merged > 0 && range.Start <= ranges[merged - 1].End) {
            ranges[merged - 1].End = std::max(ranges[merged - 1].End, range.End);
        } else {
            ranges[merged++] = range;
        }
    }
    ranges.resize(merged);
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

std::uint32_t ArchiveAlignment(const EntryPlaces& places) noexcept {
    std::uint32_t alignment = MaxAlignment;
    for (std::uint32_t entry = 0; entry < places.Count(); ++entry) {
        while (alignment > 1 && places.Offset(entry) % alignment != 0) alignment >>= 1;
    }
    return alignment;
}

PackLayout PlanLayout(const EntryPlaces& places, const std::vector<Replacement>& replacements, std::uint64_t tableEnd,
                      std::uint64_t originalSize) {
    const std::uint32_t count = places.Count();
    const std::size_t replaced = replacements.size();
    PackLayout layout;
    layout.Alignment = ArchiveAlignment(places);
    layout.Offsets.resize(replaced);
    layout.Moved.assign(replaced, false);
    const auto offsetOf = [&](std::size_t k) { return std::uint64_t{places.Offset(replacements[k].Entry)}; };

    // What no replacement may overwrite: the header, the table and every
    // kept entry. The kept ranges are counted first, so that the list is
    // allocated once at its size.
    const auto forEachKept = [&](auto&& visit) {
        std::size_t next = 0;
        for (std::uint32_t entry = 0; entry < count; ++entry) {
            if (next < replaced && replacements[next].Entry == entry) {
                ++next;
                continue;
            }
            if (places.Size(entry) > 0) visit(entry);
        }
    };
    std::size_t keptCount = 0;
    forEachKept([&](std::uint32_t) { ++keptCount; });
    layout.Kept.reserve(keptCount);
    forEachKept([&](std::uint32_t entry) {
        layout.Kept.push_back({places.Offset(entry), std::uint64_t{places.Offset(entry)} + places.Size(entry)});
    });
    Merge(layout.Kept);
    const std::vector<Range>& kept = layout.Kept;
    const auto locked = [&](const Range& range) {
        return !range.Empty() && (range.Start < tableEnd || Intersects(kept, range));
    };

    // The slot of a replaced entry ends at the next greater offset of any entry.
    std::vector<std::uint64_t> starts;
    starts.reserve(replaced);
    for (std::size_t k = 0; k < replaced; ++k) starts.push_back(offsetOf(k));
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<std::uint64_t> slotEnds(starts.size(), NoLimit);
    if (!starts.empty()) {
        for (std::uint32_t entry = 0; entry < count; ++entry) {
            const std::uint64_t offset = places.Offset(entry);
            const auto after = std::lower_bound(starts.begin(), starts.end(), offset);
            if (after == starts.begin()) continue;
            std::uint64_t& end = slotEnds[static_cast<std::size_t>(after - starts.begin()) - 1];
            end = std::min(end, offset);
        }
    }
    const auto slotEnd = [&](std::uint64_t offset) {
        return slotEnds[static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), offset) - starts.begin())];
    };

    // Entries at the same offset replaced from the same source share one copy.
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::size_t> placedBy;
    std::vector<bool> placed(replaced, false);
    PlacedRanges ranges;
    const auto place = [&](std::size_t k, std::uint64_t at, bool moved) {
        layout.Offsets[k] = at;
        layout.Moved[k] = moved;
        placed[k] = true;
        ranges.Add({at, at + replacements[k].NewSize});
        placedBy.emplace(std::pair(offsetOf(k), replacements[k].Source), k);
    };

    // First every replacement that stays, so that none moved to the end
    // takes the room the last entry grows into.
    for (std::size_t k = 0; k < replaced; ++k) {
        const std::uint64_t offset = offsetOf(k);
        if (placedBy.contains({offset, replacements[k].Source})) continue;
        const std::uint64_t end = slotEnd(offset);
        const bool fitsSlot = end == NoLimit || replacements[k].NewSize <= end - offset;
        const Range range{offset, offset + replacements[k].NewSize};
        if (fitsSlot && !locked(range) && !ranges.Intersects(range)) place(k, offset, false);
    }
    // Then the others, in table order, each at the aligned end of what is there.
    std::uint64_t end = std::max({originalSize, tableEnd, kept.empty() ? 0 : kept.back().End});
    for (std::size_t k = 0; k < replaced; ++k) {
        if (placed[k] || placedBy.contains({offsetOf(k), replacements[k].Source})) continue;
        const std::uint64_t at = AlignUp(std::max(end, ranges.End()), layout.Alignment);
        place(k, at, true);
        end = at + replacements[k].NewSize;
    }
    for (std::size_t k = 0; k < replaced; ++k) {
        if (placed[k]) continue;
        const std::size_t first = placedBy.at({offsetOf(k), replacements[k].Source});
        layout.Offsets[k] = layout.Offsets[first];
        layout.Moved[k] = layout.Moved[first];
    }
    layout.TotalSize = std::max(originalSize, ranges.End());

    // Freed bytes: the old data of replaced entries that nothing kept or
    // placed uses; the table and the placed copies first, the kept entries
    // from what is left.
    std::vector<Range> taken = ranges.All();
    taken.push_back({0, tableEnd});
    Merge(taken);
    std::vector<Range> free;
    std::vector<Range> zeros;
    for (std::size_t k = 0; k < replaced; ++k) {
        const std::uint64_t offset = offsetOf(k);
        const Range old{offset, std::min(originalSize, offset + places.Size(replacements[k].Entry))};
        free.clear();
        Subtract(old, taken, free);
        for (const Range& part : free) Subtract(part, kept, zeros);
    }
    Merge(zeros);

    // The pieces that differ from the original, then the stretches between them.
    std::vector<LayoutPiece> overlays;
    overlays.push_back({LayoutPiece::Kind::HeaderTable, 0, tableEnd, 0});
    for (const auto& [key, k] : placedBy) {
        if (replacements[k].NewSize > 0) {
            overlays.push_back({LayoutPiece::Kind::Replacement, layout.Offsets[k], replacements[k].NewSize, key.second});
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
