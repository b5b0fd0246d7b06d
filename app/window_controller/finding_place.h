#pragma once
// Where a finding's line in the window's log points: "NAME.txt:LINE:COLUMN: …",
// as the lint writes it for the window (the fix's "txt/NAME.txt:…" too).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scrivolt {

struct FindingPlace {
    std::string Script;  // a relative path below txt with "/", UTF-8
    std::size_t Line = 0;    // from 1
    std::size_t Column = 0;  // from 1
};

// The place the line names; none for any other line, and none for a name that
// is not a file below txt (rooted, with "..", "\\" or a drive).
std::optional<FindingPlace> ParseFindingLine(std::string_view line);

}  // namespace scrivolt
