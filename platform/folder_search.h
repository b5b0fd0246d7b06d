#pragma once
// Wildcard search of one folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when `name` matches `pattern`, where "*" stands for any run of characters
// and "?" for one; Latin letters match without regard to case.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Names (without folder) of every entry of `folder` that matches `pattern`,
// whatever its kind, sorted by byte order so that every run takes them alike.
// A folder that does not exist or cannot be listed has no matches.
std::vector<std::string> FindMatches(const std::filesystem::path& folder, std::string_view pattern);

}  // namespace platform
