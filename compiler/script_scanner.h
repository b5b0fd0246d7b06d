#pragma once
// The scanner over a script's bytes: the read position's character and tag
// tests, tag texts as written, number fields and the two header parsers.
// What the hot paths call for every character or tag is inline here; the
// readers that tell a tag's key fast are in tag_reader.h.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "compiler/compile_state.h"
#include "compiler/hex_digits.h"

namespace scrivolt {

inline bool AtScriptEnd(const CompileState& state) { return state.ScriptPos >= state.ScriptSize; }

// The byte at the read position, which moves on by one. At the script's end it
// returns 0 and stays, so that no caller can read past the script.
inline std::uint8_t NextChar(CompileState& state) {
    if (AtScriptEnd(state)) return 0;
    return static_cast<std::uint8_t>(state.ScriptData[state.ScriptPos++]);
}

// A "{" not followed by a second "{" ("{{" is a literal brace). A "{" that is
// the script's last byte opens a tag, which then is empty.
inline bool AtTagStart(const CompileState& state) {
    const std::size_t pos = state.ScriptPos;
    if (pos >= state.ScriptSize || state.ScriptData[pos] != '{') return false;
    return pos + 1 >= state.ScriptSize || state.ScriptData[pos + 1] != '{';
}

inline bool AtTagEnd(const CompileState& state) {
    return !AtScriptEnd(state) && state.ScriptData[state.ScriptPos] == '}';
}

// Skips text up to the next tag and returns the tag's text without braces,
// as written. A tag without "}" takes the rest of the script; when no tag is
// left the result is empty. The text lives in the script.
inline std::string_view ReadTagText(CompileState& state) {
    while (!AtScriptEnd(state) && !AtTagStart(state)) ++state.ScriptPos;
    if (AtScriptEnd(state)) return {};
    const char* const script = state.ScriptData;
    const std::size_t start = state.ScriptPos + 1;  // after the "{"
    const auto* close = static_cast<const char*>(std::memchr(script + start, '}', state.ScriptSize - start));
    const std::size_t end = close != nullptr ? static_cast<std::size_t>(close - script) : state.ScriptSize;
    state.ScriptPos = close != nullptr ? end + 1 : end;  // past the "}"
    return {script + start, end - start};
}

// ReadTagText with a to z upper-cased. The text lives in the script or in the
// state's TagText, and holds until the next tag is read.
std::string_view ReadTag(CompileState& state);

// A field that is empty or not all hexadecimal digits: raises
// platform::ConversionError, showing the field upper-cased. Out of line, as
// the rare case, so that NumberField stays small enough to inline.
[[gnu::noinline, gnu::cold]] std::uint32_t ConvertIrregularField(std::string_view field);

// The number in characters `first` to `last` (counted from 1 after the "{") of
// a tag's text, read as hexadecimal in either case. A text shorter than the
// field gives the characters that exist; an empty or non-hexadecimal field
// raises platform::ConversionError, which shows the field upper-cased.
inline std::uint32_t NumberField(std::string_view tagText, std::size_t first, std::size_t last) {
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

// Reads one tag: the block count when it is a "{BIN:xxxx}" tag, else nothing.
std::optional<std::uint32_t> ReadContainerHeader(CompileState& state);

// What the tag read where a block's header belongs turned out to be.
struct BlockHeaderTag {
    std::optional<std::uint16_t> MessageCount;  // of a "{MES:xxxx}" tag
    bool ContainerEnd = false;                  // the tag was "{/BIN}"
};

// Reads one tag: a block header, the container's end or neither.
BlockHeaderTag ReadBlockHeader(CompileState& state);

}  // namespace scrivolt
