#pragma once
// The scanner over a script's bytes: character tests, tag reading, number
// fields and the two header parsers.
#include <algorithm>
#include <array>
#include <bit>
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

// ReadTagText and MatchTag for the encoder, without the automaton's walk
// from state to state for most tags. A tag is mostly a key as the decompiler
// writes it, then a tail of hexadecimal digits and bars: "JAP:4A03",
// "/JAP:|0183|". The head, the text up to its last byte that is no tail byte,
// is then looked up whole; when no tail can lead from that head to an earlier
// key, the head's own match is the tag's. Any other tag goes to MatchTag.
namespace tag_scanning {

// Bytes that a tail may hold: hexadecimal digits and "|".
inline constexpr std::string_view TailText = "0123456789ABCDEFabcdef|";
inline constexpr auto TailBytes = [] {
    std::array<bool, 256> tail{};
    for (const char c : TailText) tail[static_cast<std::uint8_t>(c)] = true;
    return tail;
}();

// For each automaton state, the earliest entry that a tail read from that
// state could still find: the least first entry over the states it reaches.
// Found by relaxing every edge until nothing changes.
inline constexpr auto TailReach = [] {
    using namespace tag_matching;
    std::array<std::uint8_t, MostStates> reach{};
    reach.fill(NoEntry);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t state = 0; state < MostStates; ++state) {
            for (const char c : TailText) {
                const std::uint8_t next = KeyAutomaton.Next[state][ByteClasses[static_cast<std::uint8_t>(c)]];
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

// A head of up to 16 bytes as two words, its bytes in order from the low end
// of the first; bytes past the head are zero.
struct HeadWords {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;
    friend constexpr bool operator==(const HeadWords&, const HeadWords&) = default;
};
inline constexpr std::size_t LongestHead = 16;

constexpr HeadWords WordsOf(std::string_view head) {
    HeadWords words;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const std::uint64_t byte = static_cast<std::uint8_t>(head[i]);
        if (i < 8) words.Low |= byte << (8 * i);
        else words.High |= byte << (8 * (i - 8));
    }
    return words;
}

// The words that keep the first n bytes, for n from 0 to 16.
inline constexpr auto HeadMasks = [] {
    std::array<HeadWords, LongestHead + 1> masks{};
    for (std::size_t n = 0; n <= LongestHead; ++n) {
        masks[n].Low = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
        masks[n].High = n <= 8 ? 0 : n >= 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (n - 8))) - 1;
    }
    return masks;
}();

struct HeadSlot {
    HeadWords Words;
    std::uint8_t Length = 0;  // 0: an empty slot
    std::uint8_t Entry = 0;   // MatchTag of the text
    bool AnyTail = false;     // no tail after the text can lead on to an earlier key
};

inline constexpr std::size_t HeadSlotCount = 256;

constexpr std::size_t SlotOf(const HeadWords& words, std::uint64_t multiplier) {
    return static_cast<std::size_t>(((words.Low ^ (words.High * 0x9E3779B97F4A7C15ULL)) * multiplier) >> 56);
}

// The keys, and their heads ("/STR:END" has the head "/STR:EN"), each with
// its match; placed by a multiplier under which no two share a slot.
struct HeadTable {
    std::array<HeadSlot, HeadSlotCount> Slots{};
    std::uint64_t Multiplier = 0;
};

inline constexpr HeadTable Heads = [] {
    using namespace tag_matching;
    static_assert(HeadSlotCount == 256, "SlotOf takes the top 8 bits");
    std::array<HeadSlot, 2 * TagTable.size()> texts{};
    std::size_t textCount = 0;
    const auto add = [&](std::string_view text) {
        if (text.empty() || text.size() > LongestHead) return;
        std::size_t row = 0;
        std::uint8_t first = NoEntry;
        for (const char c : text) {
            const std::uint8_t next = KeyAutomaton.Next[row][ByteClasses[static_cast<std::uint8_t>(c)]];
            first = std::min(first, KeyAutomaton.FirstEntry[next]);
            row = next;
        }
        if (first == NoEntry) return;
        for (std::size_t i = 0; i < textCount; ++i)
            if (texts[i].Words == WordsOf(text) && texts[i].Length == text.size()) return;
        texts[textCount++] = {WordsOf(text), static_cast<std::uint8_t>(text.size()), first, TailReach[row] >= first};
    };
    for (const TagEntry& key : TagTable) {
        std::string_view head = key.Key;
        while (!head.empty() && TailBytes[static_cast<std::uint8_t>(head.back())]) head.remove_suffix(1);
        add(key.Key);
        add(head);
    }
    HeadTable table;
    for (std::uint64_t multiplier = 0x9E3779B97F4A7C15ULL;; multiplier += 0x6A09E667F3BCC908ULL) {
        std::array<HeadSlot, HeadSlotCount> slots{};
        bool clash = false;
        for (std::size_t i = 0; i < textCount && !clash; ++i) {
            HeadSlot& slot = slots[SlotOf(texts[i].Words, multiplier | 1)];
            clash = slot.Length != 0;
            slot = texts[i];
        }
        if (!clash) {
            table.Slots = slots;
            table.Multiplier = multiplier | 1;
            return table;
        }
    }
}();

// The slot of the text's first `length` bytes (1 to 16) when the table holds
// them, else none. Reads 16 bytes from `text`.
inline const HeadSlot* FindHead(const char* text, std::size_t length) {
    HeadWords words;
    std::memcpy(&words.Low, text, sizeof words.Low);
    std::memcpy(&words.High, text + sizeof words.Low, sizeof words.High);
    words.Low &= HeadMasks[length].Low;
    words.High &= HeadMasks[length].High;
    const HeadSlot& slot = Heads.Slots[SlotOf(words, Heads.Multiplier)];
    return slot.Length == length && slot.Words == words ? &slot : nullptr;
}

}  // namespace tag_scanning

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
