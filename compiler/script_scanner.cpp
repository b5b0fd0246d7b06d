#include "compiler/script_scanner.h"

#include <array>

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
    while (!AtScriptEnd(state) && !AtTagStart(state)) ++state.ScriptPos;
    if (AtScriptEnd(state)) return {};
    ++state.ScriptPos;  // the "{"
    // One pass to the "}" that also notes whether any letter needs upper-casing.
    const char* const script = state.ScriptText.data();
    const std::size_t start = state.ScriptPos;
    std::size_t end = start;
    bool lowerCase = false;
    for (; end < state.ScriptSize && script[end] != '}'; ++end)
        lowerCase |= static_cast<unsigned char>(script[end] - 'a') < 26;
    state.ScriptPos = end < state.ScriptSize ? end + 1 : end;  // past the "}"
    const std::string_view raw(script + start, end - start);
    // Tags are mostly written in capitals already: then the script's own text serves.
    if (!lowerCase) return raw;
    state.TagText.assign(raw);
    for (char& c : state.TagText) c = platform::UpperLatin(c);
    return state.TagText;
}

std::uint32_t NumberField(std::string_view tagText, std::size_t first, std::size_t last) {
    const std::size_t start = first - 1;
    const std::string_view field = start < tagText.size() ? tagText.substr(start, last - start) : std::string_view{};
    // Fields are read for every tag: plain digits are taken here, and anything
    // else goes to the platform's conversion for its error.
    std::uint32_t value = 0;
    for (const char c : field) {
        const int digit = HexDigits[static_cast<std::uint8_t>(c)];
        if (digit < 0) return platform::ConvertHexField(field);
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return field.empty() ? platform::ConvertHexField(field) : value;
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
