#include "compiler/conversion_error_place.h"

#include <algorithm>

#include "platform/cp1251.h"
#include "platform/latin_case.h"

namespace scrivolt {

namespace {

// Where the field of a conversion error starts. The error's text is
// "'$FIELD' is not ...", FIELD upper-cased; the read position is then just
// past the tag or the EXT unit that held it, so the field is the last match
// of its text after the tag's "{".
std::size_t FieldStart(const CompileState& state, std::string_view message) {
    const std::string_view text = state.Script();
    const std::size_t end = std::min(state.ScriptPos, text.size());
    const std::size_t open = text.rfind('{', end == 0 ? 0 : end - 1);
    const std::size_t lowest = open == std::string_view::npos ? 0 : open;
    std::string_view field;
    if (message.starts_with("'$")) {
        const std::size_t close = message.find('\'', 2);
        if (close != std::string_view::npos) field = message.substr(2, close - 2);
    }
    if (field.empty()) return end > lowest && text[end - 1] == '}' ? end - 1 : end;
    for (std::size_t start = end >= field.size() ? end - field.size() + 1 : 0; start-- > lowest;) {
        const std::string_view candidate = text.substr(start, field.size());
        if (std::equal(candidate.begin(), candidate.end(), field.begin(),
                       [](char a, char b) { return platform::UpperLatin(a) == b; })) {
            return start;
        }
    }
    return lowest;
}

}  // namespace

std::string LocateConversionError(const CompileState& state, std::string_view message) {
    const std::size_t start = FieldStart(state, message);
    const std::string_view before = state.Script().substr(0, start);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = start - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return std::to_string(line) + ":" + std::to_string(column) + ": " + platform::Cp1251ToUtf8(message);
}

}  // namespace scrivolt
