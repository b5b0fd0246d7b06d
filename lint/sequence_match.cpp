/*
 * Pairs equal strings of two lists, storing each partner MatchSequencesBy reports at its index in
 * `a`; entries without one keep NoMatch.
 */
#include "lint/sequence_match.h"

namespace scrivolt::lint {

std::vector<std::size_t> MatchSequences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> partner(a.size(), NoMatch);
    MatchSequencesBy(
        a.size(), b.size(), [&](std::size_t i, std::size_t j) { return a[i] == b[j]; },
        [&](std::size_t i, std::size_t j) { partner[i] = j; });
    return partner;
}

}  // namespace scrivolt::lint
