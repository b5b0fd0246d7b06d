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

class OriginalFinder {
public:
    // Lists `source` (a missing folder holds no originals).
    explicit OriginalFinder(std::filesystem::path source);
    // The original of txt/`scriptName`, read into `bytes` (whose storage is
    // kept from file to file); none when src holds none. A file that cannot
    // be read raises platform::FileError.
    std::optional<OriginalFile> Read(std::string_view scriptName, std::vector<std::uint8_t>& bytes) const;

private:
    std::filesystem::path source_;
    std::vector<std::string> names_;  // in src, by byte order
};

}  // namespace scrivolt::lint
