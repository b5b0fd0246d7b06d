#include "app/window_controller/finding_place.h"

#include "platform/folder_tree.h"

namespace scrivolt {

namespace {

constexpr std::string_view ScriptSuffix = ".txt";
constexpr std::string_view ScriptsFolder = "txt/";
// More digits than any script's line or column has; the number then fits.
constexpr std::size_t MostDigits = 9;

bool EndsWithScriptSuffix(std::string_view name) {
    if (name.size() <= ScriptSuffix.size()) return false;
    const std::string_view end = name.substr(name.size() - ScriptSuffix.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != ScriptSuffix[i]) return false;
    }
    return true;
}

// A number of 1 or more at `at`, followed by `after`; moves `at` past both.
std::optional<std::size_t> NumberThen(std::string_view line, std::size_t& at, std::string_view after) {
    std::size_t value = 0;
    std::size_t digits = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && digits < MostDigits) {
        value = value * 10 + static_cast<std::size_t>(line[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || value == 0 || line.substr(at, after.size()) != after) return std::nullopt;
    at += after.size();
    return value;
}

}  // namespace

std::optional<FindingPlace> ParseFindingLine(std::string_view line) {
    for (std::size_t colon = line.find(':'); colon != std::string_view::npos; colon = line.find(':', colon + 1)) {
        std::string_view name = line.substr(0, colon);
        if (!EndsWithScriptSuffix(name)) continue;
        std::size_t at = colon + 1;
        const auto lineNumber = NumberThen(line, at, ":");
        if (!lineNumber) continue;
        const auto column = NumberThen(line, at, ": ");
        if (!column) continue;
        if (name.substr(0, ScriptsFolder.size()) == ScriptsFolder) name.remove_prefix(ScriptsFolder.size());
        // Only a path below txt: never one that climbs out of it or is rooted elsewhere.
        if (!platform::IsPlainRelativePath(name)) return std::nullopt;
        return FindingPlace{std::string(name), *lineNumber, *column};
    }
    return std::nullopt;
}

}  // namespace scrivolt
