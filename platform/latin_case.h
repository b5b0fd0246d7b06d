#pragma once
// Case changes that touch only the Latin letters a to z, so that names and
// Windows-1251 text keep every other byte.
#include <string>
#include <string_view>

namespace platform {

constexpr char UpperLatin(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string UpperLatin(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperLatin(c);
    return out;
}

}  // namespace platform
