#pragma once
// The 40 tag keys of the encoder. A tag is decided by the first key, in this
// order, that occurs anywhere in its upper-cased text; the order therefore is
// part of the script language ("{/STR:END}" must meet "/STR:END" before "/STR:").
#include <array>
#include <bit>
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

// For every byte, the entries whose key begins with it, as a bit mask of entry
// numbers: a tag's text is then searched only for keys that can start at each
// of its positions.
inline constexpr auto KeysByFirstByte = [] {
    std::array<std::uint64_t, 256> masks{};
    for (std::size_t i = 0; i < TagTable.size(); ++i) {
        if (!TagTable[i].Key.empty()) masks[static_cast<std::uint8_t>(TagTable[i].Key.front())] |= std::uint64_t{1} << i;
    }
    return masks;
}();

// Keys are a few characters long: a plain loop beats a library call per candidate.
constexpr bool StartsWithAt(std::string_view text, std::size_t position, std::string_view key) {
    if (text.size() - position < key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (text[position + i] != key[i]) return false;
    return true;
}

// The first entry, in table order, whose key occurs anywhere in `tagText`;
// nothing when none does.
constexpr const TagEntry* MatchTag(std::string_view tagText) {
    const TagEntry* best = nullptr;
    std::uint64_t allowed = (std::uint64_t{1} << TagTable.size()) - 1;  // entries before the best so far
    for (std::size_t position = 0; position < tagText.size() && allowed != 0; ++position) {
        std::uint64_t candidates = KeysByFirstByte[static_cast<std::uint8_t>(tagText[position])] & allowed;
        while (candidates != 0) {
            const auto entry = static_cast<std::size_t>(std::countr_zero(candidates));
            candidates &= candidates - 1;
            if (StartsWithAt(tagText, position, TagTable[entry].Key)) {
                best = &TagTable[entry];
                allowed = (std::uint64_t{1} << entry) - 1;
                break;  // candidates come in table order: the rest are later entries
            }
        }
    }
    return best;
}

}  // namespace scrivolt
