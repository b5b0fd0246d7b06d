#pragma once
// Windows-1251 text (the script's code page) shown as UTF-8 (the log's), and
// UTF-8 text (a script an editor saved so) written back as Windows-1251.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string Cp1251ToUtf8(std::string_view text);

// The character of the well-formed UTF-8 sequence at `at`, and `at` moved
// past it; none, with `at` unmoved, where no such sequence starts (overlong
// forms, surrogates and code points above 10FFFF are not well formed).
std::optional<char32_t> NextUtf8(std::string_view utf8, std::size_t& at);

struct Utf8ToCp1251Result {
    std::string Text;  // the whole text, when both places below are npos
    // The first byte that starts no well-formed sequence: the text is not UTF-8.
    std::size_t IllFormed = std::string_view::npos;
    // The first character that Windows-1251 has no byte for, before IllFormed.
    std::size_t Unmapped = std::string_view::npos;
};
// The inverse of Cp1251ToUtf8: every byte comes back from what it shows, 98
// too. The text is read to its end or to its first ill-formed sequence.
Utf8ToCp1251Result Utf8ToCp1251(std::string_view utf8);

}  // namespace platform
