#pragma once
// Paths from and to UTF-8, the encoding of every name the programs handle. On
// Windows a path built from a narrow string would read the ANSI code page, so
// names are joined through these calls and never through std::string.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The path named by UTF-8 text. On Windows an invalid sequence becomes U+FFFD.
std::filesystem::path PathFromUtf8(std::string_view text);

// The path's text in UTF-8, with the platform's own separators.
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace platform
