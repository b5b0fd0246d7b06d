#pragma once
// Where a script's original lies: the file of the src folder named as the
// script less ".txt", when it is a file the decompile batch takes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lint/lint_subject.h"

namespace scrivolt::lint {

// An original's file and how it is laid out.
struct OriginalPlace {
    std::filesystem::path Path;
    MessageFileKind Kind;
};

class OriginalFinder {
public:
    // Lists `source` (a missing folder holds no originals).
    explicit OriginalFinder(std::filesystem::path source);
    // The original of txt/`scriptName`; none when src holds none.
    std::optional<OriginalPlace> Find(std::string_view scriptName) const;
    // The same, to be read as the lint decompiles it.
    std::optional<OriginalFile> Original(std::string_view scriptName) const;

private:
    std::filesystem::path source_;
    std::vector<std::string> names_;  // in src, by byte order
};

}  // namespace scrivolt::lint
