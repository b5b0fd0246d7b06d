#pragma once
// Tags read and matched where they stand in the script, without the key
// automaton's walk for most of them: JAP codes and the most frequent tags
// are each told by one compare, any other tag is looked up by its head
// (tag_heads.h); all inline for the encoder's and the lint's loops.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "compiler/compile_state.h"
#include "compiler/hex_digits.h"
#include "compiler/tag_heads.h"
#include "compiler/tag_table.h"

namespace scrivolt {

struct MatchedTag {
    std::string_view Text;  // as written, without braces; lives in the script
    const TagEntry* Entry;  // MatchTag(Text)
};

// The tag whose "{" is at `open` in `script`: its text, up to the next "}"
// or the script's end, read as ReadTagText reads it and matched as MatchTag
// matches it.
inline MatchedTag MatchTagAt(std::string_view script, std::size_t open) {
    using tag_scanning::TailBytes;
    const char* const scriptEnd = script.data() + script.size();
    const char* const start = script.data() + open + 1;  // after the "{"
    const char* p = start;
    const char* headEnd = start;
    for (; p != scriptEnd && *p != '}'; ++p) headEnd = TailBytes[static_cast<std::uint8_t>(*p)] ? headEnd : p + 1;
    const std::string_view text(start, static_cast<std::size_t>(p - start));
    const auto headLength = static_cast<std::size_t>(headEnd - start);
    // The words are read little-endian, as the table was built, and whole:
    // the script must hold 16 bytes from the tag's text on.
    if constexpr (std::endian::native == std::endian::little) {
        using tag_scanning::FindHead;
        using tag_scanning::LongestHead;
        if (scriptEnd - start >= static_cast<std::ptrdiff_t>(LongestHead)) {
            const std::size_t length = text.size();
            if (headLength - 1 < LongestHead) {
                const tag_scanning::HeadSlot* head = FindHead(start, headLength);
                if (head != nullptr && (head->AnyTail || headLength == length)) return {text, &TagTable[head->Entry]};
            }
            if (length != headLength && length - 1 < LongestHead) {
                if (const tag_scanning::HeadSlot* whole = FindHead(start, length)) return {text, &TagTable[whole->Entry]};
            }
        }
    }
    return {text, MatchTag(text)};
}

// The tag that starts at the read position (AtTagStart holds), read and
// matched as MatchTagAt does; the read position moves past its "}".
inline MatchedTag ReadMatchedTag(CompileState& state) {
    const std::string_view script(state.ScriptData, state.ScriptSize);
    const MatchedTag tag = MatchTagAt(script, state.ScriptPos);
    const std::size_t end = static_cast<std::size_t>(tag.Text.data() - script.data()) + tag.Text.size();
    state.ScriptPos = end + (end != script.size() ? 1 : 0);  // past the "}"
    return tag;
}

// The code of the "{JAP:xxxx}" tag whose "{" is at `open`, written as the
// decompiler writes it (upper case, four hexadecimal digits); none for any
// other text. The most common tag of Japanese text: read here, it is spared
// the general reader and its match, which would find the same.
inline constexpr std::string_view JapCodeOpening = "{JAP:";
inline constexpr std::size_t JapCodeLength = JapCodeOpening.size() + 5;  // four digits and "}"

inline std::optional<std::uint16_t> JapCodeAt(std::string_view script, std::size_t open) {
    if (script.size() - open < JapCodeLength) return std::nullopt;
    const char* const tag = script.data() + open;
    if (std::memcmp(tag, JapCodeOpening.data(), JapCodeOpening.size()) != 0 || tag[JapCodeLength - 1] != '}')
        return std::nullopt;
    int digits[4];
    for (int i = 0; i < 4; ++i) digits[i] = HexDigits[static_cast<std::uint8_t>(tag[JapCodeOpening.size() + i])];
    if ((digits[0] | digits[1] | digits[2] | digits[3]) < 0) return std::nullopt;
    return static_cast<std::uint16_t>(digits[0] << 12 | digits[1] << 8 | digits[2] << 4 | digits[3]);
}

// JapCodeAt at the read position, which then moves past the tag.
inline std::optional<std::uint16_t> ReadJapCodeTag(CompileState& state) {
    const std::optional<std::uint16_t> code =
        JapCodeAt(state.Script(), state.ScriptPos);
    if (code) state.ScriptPos += JapCodeLength;
    return code;
}

// The tags that the decompiler writes most after JAP codes, each told by one
// compare of the script's next eight bytes, little-endian: its bytes from the
// "{" on, how many, and the match that MatchTag gives its text.
namespace frequent_tags {

struct Frequent {
    std::uint64_t Bytes;
    std::uint64_t Mask;
    std::uint8_t Length;  // with both braces
    const TagEntry* Entry;
};

constexpr Frequent Make(std::string_view tag) {
    Frequent frequent{0, 0, static_cast<std::uint8_t>(tag.size()), MatchTag(tag.substr(1, tag.size() - 2))};
    for (std::size_t i = 0; i < tag.size(); ++i) {
        frequent.Bytes |= std::uint64_t{static_cast<std::uint8_t>(tag[i])} << (8 * i);
        frequent.Mask |= std::uint64_t{0xFF} << (8 * i);
    }
    return frequent;
}

inline constexpr std::array<Frequent, 4> Tags = {Make("{JAP}"), Make("{/JAP}"), Make("{STR}"), Make("{/STR}")};

// "{@:" and "}" of a message end "{@:xxxx}", its four digits masked out.
inline constexpr Frequent MessageEnd = [] {
    Frequent end = Make("{@:0000}");
    end.Mask = 0xFF00000000FFFFFFULL;
    end.Bytes &= end.Mask;
    return end;
}();

// The match of every JAP code.
inline constexpr const TagEntry* JapCode = MatchTag("JAP:0000");

}  // namespace frequent_tags

// The tag whose "{" is at `open` when it is one of the frequent tags, written
// as the decompiler writes it, read and matched as MatchTagAt would; none for
// any other text.
inline std::optional<MatchedTag> FrequentTagAt(std::string_view script, std::size_t open) {
    if constexpr (std::endian::native != std::endian::little) return std::nullopt;
    if (script.size() - open < 8) return std::nullopt;
    const char* const tag = script.data() + open;
    std::uint64_t word;
    std::memcpy(&word, tag, sizeof word);
    for (const frequent_tags::Frequent& frequent : frequent_tags::Tags) {
        if ((word & frequent.Mask) == frequent.Bytes)
            return MatchedTag{std::string_view(tag + 1, frequent.Length - 2u), frequent.Entry};
    }
    constexpr frequent_tags::Frequent End = frequent_tags::MessageEnd;
    if ((word & End.Mask) != End.Bytes) return std::nullopt;
    for (std::size_t i = 3; i < 7; ++i)
        if (HexDigits[static_cast<std::uint8_t>(tag[i])] < 0) return std::nullopt;
    return MatchedTag{std::string_view(tag + 1, End.Length - 2u), End.Entry};
}

// FrequentTagAt at the read position, which then moves past the tag.
inline std::optional<MatchedTag> ReadFrequentTag(CompileState& state) {
    const std::optional<MatchedTag> tag =
        FrequentTagAt(state.Script(), state.ScriptPos);
    if (tag) state.ScriptPos += tag->Text.size() + 2;  // both braces
    return tag;
}

// MatchTagAt for a reader that meets every tag of a script: the JAP codes
// and the frequent tags are told first, with one compare each.
inline MatchedTag MatchAnyTagAt(std::string_view script, std::size_t open) {
    if (JapCodeAt(script, open)) return {script.substr(open + 1, JapCodeLength - 2), frequent_tags::JapCode};
    if (const std::optional<MatchedTag> frequent = FrequentTagAt(script, open)) return *frequent;
    return MatchTagAt(script, open);
}

}  // namespace scrivolt
