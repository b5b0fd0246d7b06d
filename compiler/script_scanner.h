#pragma once
// The scanner over a script's bytes: character tests, tag reading, number
// fields and the two header parsers.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/compile_state.h"
#include "compiler/tag_table.h"

namespace scrivolt {

inline bool AtScriptEnd(const CompileState& state) { return state.ScriptPos >= state.ScriptSize; }

// The byte at the read position, which moves on by one. At the script's end it
// returns 0 and stays, so that no caller can read past the script.
inline std::uint8_t NextChar(CompileState& state) {
    if (AtScriptEnd(state)) return 0;
    return static_cast<std::uint8_t>(state.ScriptText[state.ScriptPos++]);
}

// A "{" not followed by a second "{" ("{{" is a literal brace). A "{" that is
// the script's last byte opens a tag, which then is empty.
inline bool AtTagStart(const CompileState& state) {
    const std::size_t pos = state.ScriptPos;
    if (pos >= state.ScriptSize || state.ScriptText[pos] != '{') return false;
    return pos + 1 >= state.ScriptSize || state.ScriptText[pos + 1] != '{';
}

inline bool AtTagEnd(const CompileState& state) {
    return !AtScriptEnd(state) && state.ScriptText[state.ScriptPos] == '}';
}

// Skips text up to the next tag and returns the tag's text without braces,
// as written. A tag without "}" takes the rest of the script; when no tag is
// left the result is empty. The text lives in the script.
inline std::string_view ReadTagText(CompileState& state) {
    while (!AtScriptEnd(state) && !AtTagStart(state)) ++state.ScriptPos;
    if (AtScriptEnd(state)) return {};
    const char* const script = state.ScriptText.data();
    const std::size_t start = state.ScriptPos + 1;  // after the "{"
    const auto* close = static_cast<const char*>(std::memchr(script + start, '}', state.ScriptSize - start));
    const std::size_t end = close != nullptr ? static_cast<std::size_t>(close - script) : state.ScriptSize;
    state.ScriptPos = close != nullptr ? end + 1 : end;  // past the "}"
    return {script + start, end - start};
}

// ReadTagText and MatchTag in one pass over the tag's bytes, for the encoder.
// Most tags end in a number field or in "|ppvv|" groups: hexadecimal digits
// and bars. Once no such tail can lead to a key earlier than the one already
// found, those bytes are only passed over on the way to "}", without the
// automaton; any other byte takes the automaton up again from where it left.
namespace tag_scanning {

// Bytes that a tail may hold without being matched: hexadecimal digits and "|".
inline constexpr auto TailBytes = [] {
    std::array<bool, 256> tail{};
    for (const char c : std::string_view("0123456789ABCDEFabcdef|")) tail[static_cast<std::uint8_t>(c)] = true;
    return tail;
}();

// For each automaton state, the earliest entry that any tail of TailBytes read
// from that state could still find: the least first entry over the states it
// reaches. Found by relaxing every edge until nothing changes.
inline constexpr auto TailReach = [] {
    using namespace tag_matching;
    std::array<std::uint8_t, ClassCount> tailClasses{};
    std::size_t tailClassCount = 0;
    for (int c = 0; c < 256; ++c) {
        if (!TailBytes[c]) continue;
        const std::uint8_t cls = ByteClasses[c];
        bool known = false;
        for (std::size_t i = 0; i < tailClassCount; ++i) known = known || tailClasses[i] == cls;
        if (!known) tailClasses[tailClassCount++] = cls;
    }
    std::array<std::uint8_t, MostStates> reach{};
    reach.fill(NoEntry);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t state = 0; state < MostStates; ++state) {
            for (std::size_t i = 0; i < tailClassCount; ++i) {
                const std::uint8_t next = KeyAutomaton.Next[state][tailClasses[i]];
                const std::uint8_t best = std::min(KeyAutomaton.FirstEntry[next], reach[next]);
                if (best < reach[state]) {
                    reach[state] = best;
                    changed = true;
                }
            }
        }
    }
    return reach;
}();

// The automaton's steps (see tag_matching::KeySteps), each also holding the
// next state's TailReach, so that one load per byte serves both.
struct Step {
    std::uint16_t Row;
    std::uint8_t FirstEntry;
    std::uint8_t TailReach;
};

inline constexpr auto Steps = [] {
    using namespace tag_matching;
    std::array<Step, MostStates * ClassCount> steps{};
    for (std::size_t state = 0; state < MostStates; ++state) {
        for (std::size_t cls = 0; cls < ClassCount; ++cls) {
            const std::uint8_t next = KeyAutomaton.Next[state][cls];
            steps[state * ClassCount + cls] = {static_cast<std::uint16_t>(next * ClassCount),
                                               KeyAutomaton.FirstEntry[next], TailReach[next]};
        }
    }
    return steps;
}();

}  // namespace tag_scanning

struct MatchedTag {
    std::string_view Text;  // as written, without braces; lives in the script
    const TagEntry* Entry;  // MatchTag(Text)
};

// The tag that starts at the read position (AtTagStart holds), read as
// ReadTagText reads it and matched as MatchTag matches it.
inline MatchedTag ReadMatchedTag(CompileState& state) {
    using tag_scanning::Steps;
    using tag_scanning::TailBytes;
    const char* const script = state.ScriptText.data();
    const char* const scriptEnd = script + state.ScriptSize;
    const char* const start = script + state.ScriptPos + 1;  // after the "{"
    const char* p = start;
    const char* nextTailScan = start;  // before it, a byte that is no tail byte is known to lie ahead
    std::size_t row = 0;
    std::uint8_t first = tag_matching::NoEntry;
    while (p != scriptEnd && *p != '}') {
        const auto c = static_cast<std::uint8_t>(*p++);
        const tag_scanning::Step& step = Steps[row + tag_matching::ByteClasses[c]];
        row = step.Row;
        first = std::min(first, step.FirstEntry);
        if (first <= step.TailReach && p >= nextTailScan) {
            const char* q = p;
            while (q != scriptEnd && TailBytes[static_cast<std::uint8_t>(*q)]) ++q;
            if (q == scriptEnd || *q == '}') p = q;  // a whole tail: the match stands
            else nextTailScan = q + 1;               // each byte is passed over once at most
        }
    }
    state.ScriptPos = static_cast<std::size_t>(p - script) + (p != scriptEnd ? 1 : 0);  // past the "}"
    return {{start, static_cast<std::size_t>(p - start)},
            first != tag_matching::NoEntry ? &TagTable[first] : nullptr};
}

// ReadTagText with a to z upper-cased. The text lives in the script or in the
// state's TagText, and holds until the next tag is read.
std::string_view ReadTag(CompileState& state);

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

// Reads one tag: the message count when it is a "{MES:xxxx}" tag, else nothing.
// Sets BinEndSeen when the tag is "{/BIN}".
std::optional<std::uint16_t> ReadBlockHeader(CompileState& state);

}  // namespace scrivolt
