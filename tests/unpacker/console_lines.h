#pragma once
// What Crateling prints, as the tests expect it: lines with CR LF, and the
// banner that opens every run.
#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/unpacker/archive_builder.h"

namespace crateling_testing {

inline constexpr std::string_view BannerLine = "Crateling V1.00 by Dunmarrow.";

inline std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const auto line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

inline Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace crateling_testing
