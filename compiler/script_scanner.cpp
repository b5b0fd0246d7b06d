#include "compiler/script_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/hex_field.h"
#include "platform/latin_case.h"

namespace scrivolt {

namespace {

// The value of every hexadecimal digit, -1 for every other byte.
inline constexpr auto HexDigits = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['A' + i] = static_cast<std::int8_t>(10 + i);
        values['a' + i] = static_cast<std::int8_t>(10 + i);
    }
    return values;
}();

}  // namespace

std::string_view ReadTag(CompileState& state) {
    const std::string_view text = ReadTagText(state);
    // Tags are mostly written in capitals already: then the script's own text serves.
    const auto lowerLatin = [](char c) { return c >= 'a' && c <= 'z'; };
    if (std::none_of(text.begin(), text.end(), lowerLatin)) return text;
    state.TagText.assign(text);
    for (char& c : state.TagText) c = platform::UpperLatin(c);
    return state.TagText;
}

// A field that is empty or not all hexadecimal digits: the platform's
// conversion raises its error. Kept out of line so that the digit loop needs
// no registers saved for it.
[[gnu::noinline, gnu::cold]] std::uint32_t ConvertIrregularField(std::string_view field) {
    return platform::ConvertHexField(platform::UpperLatin(field));
}

std::uint32_t NumberField(std::string_view tagText, std::size_t first, std::size_t last) {
    const std::size_t start = first - 1;
    const std::size_t end = std::min(last, tagText.size());
    if (start >= end) return ConvertIrregularField({});
    std::uint32_t value = 0;
    for (std::size_t i = start; i < end; ++i) {
        const int digit = HexDigits[static_cast<std::uint8_t>(tagText[i])];
        if (digit < 0) return ConvertIrregularField(tagText.substr(start, end - start));
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::uint32_t> ReadContainerHeader(CompileState& state) {
    const std::string_view text = ReadTag(state);
    if (text.find('/') != std::string_view::npos || text.find("BIN") == std::string_view::npos) return std::nullopt;
    return NumberField(text, 5, 8);
}

std::optional<std::uint16_t> ReadBlockHeader(CompileState& state) {
    const std::string_view text = ReadTag(state);
    if (text.find("/BIN") != std::string_view::npos) {
        state.BinEndSeen = true;
        return std::nullopt;
    }
    if (text.find('/') != std::string_view::npos || text.find("MES") == std::string_view::npos) return std::nullopt;
    return static_cast<std::uint16_t>(NumberField(text, 5, 8));
}

}  // namespace scrivolt
