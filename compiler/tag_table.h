#pragma once
// The 40 tag keys of the encoder. A tag is decided by the first key, in this
// order, that occurs anywhere in its upper-cased text; the order therefore is
// part of the script language ("{/STR:END}" must meet "/STR:END" before "/STR:").
#include <array>
#include <cstdint>
#include <string_view>

#include "format/message_format.h"

namespace scrivolt {

enum class TagKind : std::uint8_t {
    EndStringEnd,      // {/STR:END}
    EndStringNext,     // {/STR:NEXT}
    EndStringCode,     // {/STR:xx}
    EndString,         // {/STR}
    ExtString,         // {STR:EXT}
    String,            // {STR}
    JapCloseMarked,    // {/JAP:|ppvv|...}
    JapClose,          // {/JAP}
    JapCode,           // {JAP:xxxx}
    JapOpen,           // {JAP}
    White,
    Blue,
    Red,
    Green,
    Yellow,
    YesNo,
    AlignVertical,
    AlignHorizontal,
    Number,            // {#}
    Variable,          // {VAR:xx}
    PosY1,
    PosY2,
    Lnx1,
    Lnx2,
    MessageEnd,        // {@:xxxx}
    Driver,            // {DRV:xx/yy}
    BlockEnd,          // {/MES:xxxx}
    BlockHeader,       // {MES:xxxx}, out of place inside a block
    ContainerEnd,      // {/BIN}
    ContainerHeader,   // {BIN:xxxx}, out of place inside a block
    SpacingClose,      // {/SPACING:|ppvv|...}
    SpacingOpen,       // {SPACING}
    Icon,
    OptionEnd,         // {/OPT}
    Option,            // {OPT}
    Default,           // {DEF}
    Gray,
    Brown,
    ControlCode,       // {FFxx}
    Never,             // the empty key: never matches
};

// The two bytes that a tag writes by itself: a first byte, then either a fixed
// second byte (which may differ between MES and BIN mode) or the number of a
// two-character field of the tag's text.
struct TagBytes {
    std::uint8_t First = 0;  // 0: the tag writes no such pair
    std::uint8_t SecondMes = 0;
    std::uint8_t SecondBin = 0;
    std::uint8_t FieldFirst = 0;  // field characters, counted from 1 after "{"; 0: fixed second byte
    std::uint8_t FieldLast = 0;
};

constexpr TagBytes Fixed(std::uint8_t first, std::uint8_t secondMes, std::uint8_t secondBin) {
    return {first, secondMes, secondBin, 0, 0};
}
constexpr TagBytes Fixed(std::uint8_t first, std::uint8_t second) { return Fixed(first, second, second); }
constexpr TagBytes Field(std::uint8_t first, std::uint8_t fieldFirst, std::uint8_t fieldLast) {
    return {first, 0, 0, fieldFirst, fieldLast};
}

struct TagEntry {
    std::string_view Key;
    TagKind Kind;
    bool Counted;  // adds one to the block's tag count
    TagBytes Bytes{};
};

inline constexpr std::array<TagEntry, 40> TagTable = [] {
    using namespace format;
    return std::array<TagEntry, 40>{{
        {"/STR:END", TagKind::EndStringEnd, false},
        {"/STR:NEXT", TagKind::EndStringNext, false},
        {"/STR:", TagKind::EndStringCode, false},
        {"/STR", TagKind::EndString, false},
        {"STR:EXT", TagKind::ExtString, false},
        {"STR", TagKind::String, false},
        {"/JAP:", TagKind::JapCloseMarked, false},
        {"/JAP", TagKind::JapClose, false},
        {"JAP:", TagKind::JapCode, false},
        {"JAP", TagKind::JapOpen, false},
        {"WHITE", TagKind::White, true, Fixed(PrefixControl, ControlWhite)},
        {"BLUE", TagKind::Blue, true, Fixed(PrefixControl, ControlBlue)},
        {"RED", TagKind::Red, true, Fixed(PrefixControl, ControlRed)},
        {"GREEN", TagKind::Green, true, Fixed(PrefixControl, ControlGreen)},
        {"YELLOW", TagKind::Yellow, true, Fixed(PrefixControl, ControlYellow)},
        {"YES/NO", TagKind::YesNo, true, Fixed(PrefixControl, ControlYesNo)},
        {"AL:VERT", TagKind::AlignVertical, true,
         Fixed(PrefixControl, ControlAlignVerticalMes, ControlAlignVerticalBin)},
        {"AL:HORZ", TagKind::AlignHorizontal, true, Fixed(PrefixControl, ControlAlignHorizontal)},
        {"#", TagKind::Number, false, Fixed(PrefixControl, ControlNumber)},
        {"VAR:", TagKind::Variable, true, Field(PrefixControl, 5, 6)},
        {"POSY1:", TagKind::PosY1, true, Field(PrefixPosY1, 7, 8)},
        {"POSY2:", TagKind::PosY2, true, Field(PrefixPosY2, 7, 8)},
        {"LNX1:", TagKind::Lnx1, true, Field(PrefixLnx1, 6, 7)},
        {"LNX2:", TagKind::Lnx2, true, Field(PrefixLnx2, 6, 7)},
        {"@:", TagKind::MessageEnd, false},
        {"DRV:", TagKind::Driver, false},
        {"/MES:", TagKind::BlockEnd, false},
        {"MES:", TagKind::BlockHeader, false},
        {"/BIN", TagKind::ContainerEnd, false},
        {"BIN:", TagKind::ContainerHeader, false},
        {"/SPACING:", TagKind::SpacingClose, false},
        {"SPACING", TagKind::SpacingOpen, false},
        {"ICO:", TagKind::Icon, true, Field(PrefixIcon, 5, 6)},
        {"/OPT", TagKind::OptionEnd, true, Fixed(PrefixControl, ControlOptionEnd)},
        {"OPT", TagKind::Option, true, Fixed(PrefixControl, ControlDefaultOrOption, ControlOptionBin)},
        {"DEF", TagKind::Default, true, Fixed(PrefixControl, ControlDefaultOrOption)},
        {"GRAY", TagKind::Gray, true, Fixed(PrefixControl, ControlGray)},
        {"BROWN", TagKind::Brown, true, Fixed(PrefixControl, ControlBrown)},
        {"FF", TagKind::ControlCode, false, Field(PrefixControl, 3, 4)},
        {"", TagKind::Never, false},
    }};
}();

// Tag matching in one pass over the text: an automaton over the keys (built
// here at compile time the Aho-Corasick way) whose state after each character
// is the longest key prefix ending there. Every key that ends at a position is
// a suffix of that prefix, so the state also knows the first such key in table
// order; the least of these over all positions is the first key, in table
// order, that occurs anywhere in the text.
namespace tag_matching {

inline constexpr std::uint8_t NoEntry = 0xFF;

// Bytes that occur in no key all behave alike: they share class 0. The keys
// hold no small letters, and a to z take the class of A to Z, so a text is
// matched as if upper-cased.
static_assert(
    [] {
        for (const TagEntry& entry : TagTable)
            for (const char c : entry.Key)
                if (c >= 'a' && c <= 'z') return false;
        return true;
    }(),
    "tag keys are written in capitals");

inline constexpr auto ByteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    std::uint8_t next = 1;
    for (const TagEntry& entry : TagTable)
        for (const char c : entry.Key)
            if (classes[static_cast<std::uint8_t>(c)] == 0) classes[static_cast<std::uint8_t>(c)] = next++;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = classes[c - 'a' + 'A'];
    return classes;
}();

inline constexpr std::size_t ClassCount = [] {
    std::size_t most = 0;
    for (const std::uint8_t c : ByteClasses) most = c > most ? c : most;
    return most + 1;
}();

// At most one state per key character, plus the start.
inline constexpr std::size_t MostStates = [] {
    std::size_t count = 1;
    for (const TagEntry& entry : TagTable) count += entry.Key.size();
    return count;
}();

struct Automaton {
    std::array<std::array<std::uint8_t, ClassCount>, MostStates> Next{};
    std::array<std::uint8_t, MostStates> FirstEntry{};  // first entry whose key ends in this state, or NoEntry
};

inline constexpr Automaton KeyAutomaton = [] {
    static_assert(MostStates <= NoEntry && TagTable.size() < NoEntry, "states and entries fit a byte");
    Automaton automaton;
    std::array<std::array<bool, ClassCount>, MostStates> known{};  // a trie edge, before the links fill the rest
    automaton.FirstEntry.fill(NoEntry);
    std::size_t states = 1;
    for (std::size_t i = 0; i < TagTable.size(); ++i) {
        if (TagTable[i].Key.empty()) continue;  // the empty key never matches
        std::size_t state = 0;
        for (const char c : TagTable[i].Key) {
            const std::uint8_t cls = ByteClasses[static_cast<std::uint8_t>(c)];
            if (!known[state][cls]) {
                known[state][cls] = true;
                automaton.Next[state][cls] = static_cast<std::uint8_t>(states++);
            }
            state = automaton.Next[state][cls];
        }
        if (automaton.FirstEntry[state] == NoEntry) automaton.FirstEntry[state] = static_cast<std::uint8_t>(i);
    }
    // Breadth first, so that a state's fallback (its longest proper suffix
    // that is a key prefix) is complete before the state itself.
    std::array<std::uint8_t, MostStates> fallback{};
    std::array<std::uint8_t, MostStates> queue{};
    std::size_t head = 0;
    std::size_t tail = 0;
    for (std::size_t cls = 0; cls < ClassCount; ++cls)
        if (known[0][cls]) queue[tail++] = automaton.Next[0][cls];  // the rest stay at the start
    while (head < tail) {
        const std::uint8_t state = queue[head++];
        const std::uint8_t back = automaton.FirstEntry[fallback[state]];
        if (back < automaton.FirstEntry[state]) automaton.FirstEntry[state] = back;
        for (std::size_t cls = 0; cls < ClassCount; ++cls) {
            const std::uint8_t viaFallback = automaton.Next[fallback[state]][cls];
            if (known[state][cls]) {
                const std::uint8_t child = automaton.Next[state][cls];
                fallback[child] = viaFallback;
                queue[tail++] = child;
            } else {
                automaton.Next[state][cls] = viaFallback;
            }
        }
    }
    return automaton;
}();

// The automaton laid out for the matching loop: one step per state and class,
// found at the state's row plus the class, that holds the next state's row and
// that state's first entry. A character then costs one add and one load on the
// path from state to state.
struct Step {
    std::uint16_t Row;
    std::uint8_t FirstEntry;
};

inline constexpr auto KeySteps = [] {
    std::array<Step, MostStates * ClassCount> steps{};
    for (std::size_t state = 0; state < MostStates; ++state) {
        for (std::size_t cls = 0; cls < ClassCount; ++cls) {
            const std::uint8_t next = KeyAutomaton.Next[state][cls];
            steps[state * ClassCount + cls] = {static_cast<std::uint16_t>(next * ClassCount), KeyAutomaton.FirstEntry[next]};
        }
    }
    return steps;
}();

}  // namespace tag_matching

// The first entry, in table order, whose key occurs anywhere in `tagText`
// with a to z upper-cased; nothing when none does.
constexpr const TagEntry* MatchTag(std::string_view tagText) {
    using namespace tag_matching;
    std::size_t row = 0;  // the start state's
    std::uint8_t first = NoEntry;
    for (const char c : tagText) {
        const Step& step = KeySteps[row + ByteClasses[static_cast<std::uint8_t>(c)]];
        row = step.Row;
        if (step.FirstEntry < first) first = step.FirstEntry;
    }
    return first != NoEntry ? &TagTable[first] : nullptr;
}

}  // namespace scrivolt
