#include "lint/sequence_match.h"

#include <algorithm>
#include <cstdint>

namespace scrivolt::lint {

std::vector<std::size_t> MatchSequences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> partner(a.size(), NoMatch);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) {
        partner[head] = head;
        ++head;
    }
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        partner[a.size() - 1 - tail] = b.size() - 1 - tail;
        ++tail;
    }
    const std::size_t n = a.size() - head - tail;
    const std::size_t m = b.size() - head - tail;
    // A message's middle is seldom more than a few hundred pieces; the table
    // of a whole block's worth would cost more than the lint may.
    constexpr std::size_t MostCells = 4'000'000;
    if (n == 0 || m == 0 || n * m > MostCells) return partner;
    // lengths(i, j): the longest common sequence of a[head+i..] and b[head+j..].
    std::vector<std::uint32_t> lengths((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lengths[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (a[head + i] == b[head + j]) {
            partner[head + i] = head + j;
            ++i;
            ++j;
        } else if (at(i, j + 1) >= at(i + 1, j)) {
            ++j;
        } else {
            ++i;
        }
    }
    return partner;
}

}  // namespace scrivolt::lint
