#include "compiler/script_scanner.h"

#include "platform/hex_field.h"
#include "platform/latin_case.h"

namespace scrivolt {

std::string ReadTag(CompileState& state) {
    while (!AtScriptEnd(state) && !AtTagStart(state)) ++state.ScriptPos;
    std::string text;
    if (AtScriptEnd(state)) return text;
    ++state.ScriptPos;  // the "{"
    while (!AtScriptEnd(state) && !AtTagEnd(state)) text.push_back(platform::UpperLatin(state.ScriptText[state.ScriptPos++]));
    if (!AtScriptEnd(state)) ++state.ScriptPos;  // the "}"
    return text;
}

std::uint32_t NumberField(std::string_view tagText, std::size_t first, std::size_t last) {
    const std::size_t start = first - 1;
    const std::string_view field = start < tagText.size() ? tagText.substr(start, last - start) : std::string_view{};
    return platform::ConvertHexField(field);
}

std::optional<std::uint32_t> ReadContainerHeader(CompileState& state) {
    const std::string text = ReadTag(state);
    if (text.find('/') != std::string::npos || text.find("BIN") == std::string::npos) return std::nullopt;
    return NumberField(text, 5, 8);
}

std::optional<std::uint16_t> ReadBlockHeader(CompileState& state) {
    const std::string text = ReadTag(state);
    if (text.find("/BIN") != std::string::npos) {
        state.BinEndSeen = true;
        return std::nullopt;
    }
    if (text.find('/') != std::string::npos || text.find("MES") == std::string::npos) return std::nullopt;
    return static_cast<std::uint16_t>(NumberField(text, 5, 8));
}

}  // namespace scrivolt
