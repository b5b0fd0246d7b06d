/*
 * Reads the tags that head a container and its blocks: both header readers take one tag through
 * ReadTag, whose capitals let a plain search match either case, and leave the read position past
 * it even when it is another tag.
 */
#include "compiler/script_scanner.h"

#include <algorithm>

#include "platform/hex_field.h"
#include "platform/latin_case.h"

namespace scrivolt {

std::string_view ReadTag(CompileState& state) {
    const std::string_view text = ReadTagText(state);
    // Tags are mostly written in capitals already: then the script's own text serves.
    const auto lowerLatin = [](char c) { return c >= 'a' && c <= 'z'; };
    if (std::none_of(text.begin(), text.end(), lowerLatin)) return text;
    state.TagText.assign(text);
    for (char& c : state.TagText) c = platform::UpperLatin(c);
    return state.TagText;
}

std::uint32_t ConvertIrregularField(std::string_view field) {
    return platform::ConvertHexField(platform::UpperLatin(field));
}

std::optional<std::uint32_t> ReadContainerHeader(CompileState& state) {
    const std::string_view text = ReadTag(state);
    if (text.find('/') != std::string_view::npos || text.find("BIN") == std::string_view::npos) return std::nullopt;
    return NumberField(text, 5, 8);
}

BlockHeaderTag ReadBlockHeader(CompileState& state) {
    const std::string_view text = ReadTag(state);
    // Tested before the bare slash, which would otherwise make the container's end a tag of
    // neither kind.
    if (text.find("/BIN") != std::string_view::npos) return {std::nullopt, true};
    if (text.find('/') != std::string_view::npos || text.find("MES") == std::string_view::npos) return {};
    // At most four hexadecimal digits are read, so the cast loses nothing: "MES:001F" gives 31.
    return {static_cast<std::uint16_t>(NumberField(text, 5, 8)), false};
}

}  // namespace scrivolt
