#pragma once
// The 40 tag keys of the encoder. A tag is decided by the first key, in this
// order, that occurs anywhere in its upper-cased text; the order therefore is
// part of the script language ("{/STR:END}" must meet "/STR:END" before "/STR:").
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

struct TagEntry {
    std::string_view Key;
    TagKind Kind;
    bool Counted;  // adds one to the block's tag count
};

inline constexpr std::array<TagEntry, 40> TagTable = {{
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
    {"WHITE", TagKind::White, true},
    {"BLUE", TagKind::Blue, true},
    {"RED", TagKind::Red, true},
    {"GREEN", TagKind::Green, true},
    {"YELLOW", TagKind::Yellow, true},
    {"YES/NO", TagKind::YesNo, true},
    {"AL:VERT", TagKind::AlignVertical, true},
    {"AL:HORZ", TagKind::AlignHorizontal, true},
    {"#", TagKind::Number, false},
    {"VAR:", TagKind::Variable, true},
    {"POSY1:", TagKind::PosY1, true},
    {"POSY2:", TagKind::PosY2, true},
    {"LNX1:", TagKind::Lnx1, true},
    {"LNX2:", TagKind::Lnx2, true},
    {"@:", TagKind::MessageEnd, false},
    {"DRV:", TagKind::Driver, false},
    {"/MES:", TagKind::BlockEnd, false},
    {"MES:", TagKind::BlockHeader, false},
    {"/BIN", TagKind::ContainerEnd, false},
    {"BIN:", TagKind::ContainerHeader, false},
    {"/SPACING:", TagKind::SpacingClose, false},
    {"SPACING", TagKind::SpacingOpen, false},
    {"ICO:", TagKind::Icon, true},
    {"/OPT", TagKind::OptionEnd, true},
    {"OPT", TagKind::Option, true},
    {"DEF", TagKind::Default, true},
    {"GRAY", TagKind::Gray, true},
    {"BROWN", TagKind::Brown, true},
    {"FF", TagKind::ControlCode, false},
    {"", TagKind::Never, false},
}};

// The first entry whose key occurs in `tagText`; nothing when none does.
constexpr const TagEntry* MatchTag(std::string_view tagText) {
    for (const TagEntry& entry : TagTable) {
        if (!entry.Key.empty() && tagText.find(entry.Key) != std::string_view::npos) return &entry;
    }
    return nullptr;
}

}  // namespace scrivolt
