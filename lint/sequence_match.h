#pragma once
// The longest common sequence of two lists of keys: which entry of the first
// list stands for which of the second.
#include <cstddef>
#include <string>
#include <vector>

namespace scrivolt::lint {

inline constexpr std::size_t NoMatch = static_cast<std::size_t>(-1);

// For each key of `a`, the index of its partner in `b`, or NoMatch. Partners
// keep their order. The common start and end are matched first; a middle too
// large to compare in full is left without partners.
std::vector<std::size_t> MatchSequences(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace scrivolt::lint
