/*
 * Filters a folder's listing through a case-blind wildcard match and sorts what is left.
 */
#include "platform/folder_search.h"

#include <algorithm>

#include "platform/folder_listing.h"
#include "platform/latin_case.h"

namespace platform {

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // Greedy matching with one back-track point for the last "*".
    std::size_t p = 0, n = 0;
    // npos means that no "*" has been met, so a mismatch is final.
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || UpperLatin(pattern[p]) == UpperLatin(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // The last "*" takes one character more and matching resumes behind it. With "*.mes"
            // and "a.mes.mes", the first ".mes" uses up the pattern too early, and retries move on
            // to the second.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern characters left over, other than "*", need text that the name lacks.
    return p == pattern.size();
}

std::vector<std::string> FindMatches(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<std::string> names = ListFolder(folder);
    std::erase_if(names, [pattern](const std::string& name) { return !MatchesWildcard(pattern, name); });
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
