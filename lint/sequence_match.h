#pragma once
// The longest common sequence of two lists of keys: which entry of the first
// list stands for which of the second.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scrivolt::lint {

inline constexpr std::size_t NoMatch = static_cast<std::size_t>(-1);

// Lists `aSize` and `bSize` long, told apart by `same(i, j)`: calls
// `onPartner(i, j)` for each pair, in order. The common start and end are
// matched first; a middle too large to compare in full is left without
// partners. No copy of either list is made.
template <typename Same, typename OnPartner>
void MatchSequencesBy(std::size_t aSize, std::size_t bSize, Same&& same, OnPartner&& onPartner) {
    std::size_t head = 0;
    while (head < aSize && head < bSize && same(head, head)) {
        onPartner(head, head);
        ++head;
    }
    std::size_t tail = 0;
    while (tail < aSize - head && tail < bSize - head && same(aSize - 1 - tail, bSize - 1 - tail)) ++tail;
    const std::size_t n = aSize - head - tail;
    const std::size_t m = bSize - head - tail;
    // A message's middle is seldom more than a few hundred pieces; the table
    // of a whole block's worth would cost more than the lint may.
    constexpr std::size_t MostCells = 4'000'000;
    if (n != 0 && m != 0 && n * m <= MostCells) {
        // lengths(i, j): the longest common sequence of a[head+i..] and b[head+j..].
        std::vector<std::uint32_t> lengths((n + 1) * (m + 1), 0);
        const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lengths[i * (m + 1) + j]; };
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                at(i, j) = same(head + i, head + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        for (std::size_t i = 0, j = 0; i < n && j < m;) {
            if (same(head + i, head + j)) {
                onPartner(head + i, head + j);
                ++i;
                ++j;
            } else if (at(i, j + 1) >= at(i + 1, j)) {
                ++j;
            } else {
                ++i;
            }
        }
    }
    for (std::size_t k = tail; k-- > 0;) onPartner(aSize - 1 - k, bSize - 1 - k);
}

// For each key of `a`, the index of its partner in `b`, or NoMatch.
std::vector<std::size_t> MatchSequences(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace scrivolt::lint
