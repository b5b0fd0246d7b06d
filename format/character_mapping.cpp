#include "format/character_mapping.h"

#include <algorithm>
#include <array>

#include "format/hex_notation.h"
#include "format/message_format.h"
#include "format/punctuation_table.h"

namespace scrivolt::format {

namespace {

// Ranges of extended codes that stand for digits and Latin letters.
struct AlnumRange {
    std::uint16_t FirstCode;
    char FirstCharacter;
    char LastCharacter;
};
inline constexpr std::array<AlnumRange, 3> AlnumRanges = {{
    {0x0172, '0', '9'},
    {0x017C, 'A', 'Z'},
    {0x0196, 'a', 'z'},
}};

// Every code with a character of its own lies between 00E2 and 01AF: a direct
// lookup spares the decoder a table search per extended character. One more,
// empty entry at the end answers every code outside the range.
inline constexpr std::uint16_t CharacterCodesFirst = 0x00E2;
inline constexpr std::uint16_t CharacterCodesLast = 0x01AF;
constexpr auto MakeCharacterLookup() {
    std::array<char, CharacterCodesLast - CharacterCodesFirst + 2> lookup{};
    for (const auto& entry : PunctuationTable) lookup[entry.Code - CharacterCodesFirst] = entry.Character;
    for (const auto& range : AlnumRanges) {
        for (char c = range.FirstCharacter; c <= range.LastCharacter; ++c)
            lookup[range.FirstCode + (c - range.FirstCharacter) - CharacterCodesFirst] = c;
    }
    return lookup;
}
inline constexpr auto CharacterLookup = MakeCharacterLookup();

constexpr SingleByteTable MakeDecodeTable(bool binMode, bool ansiShift) {
    SingleByteTable table{};
    for (int code = 0; code < 256; ++code) table[code] = DecodeSingleByte(static_cast<std::uint8_t>(code), binMode, ansiShift);
    return table;
}

// Indexed by BIN mode * 2 + ANSI shift.
inline constexpr std::array<SingleByteTable, 4> DecodeTables = {
    MakeDecodeTable(false, false), MakeDecodeTable(false, true),
    MakeDecodeTable(true, false), MakeDecodeTable(true, true),
};

}  // namespace

const SingleByteTable& SingleByteDecodeTable(bool binMode, bool ansiShift) {
    return DecodeTables[(binMode ? 2 : 0) + (ansiShift ? 1 : 0)];
}

char ExtendedCharacter(std::uint16_t code) {
    // Codes below the range wrap round to large offsets; all go to the empty
    // entry without a branch, as the decoder meets both kinds mixed.
    const std::size_t offset = static_cast<std::uint16_t>(code - CharacterCodesFirst);
    return CharacterLookup[std::min(offset, CharacterLookup.size() - 1)];
}

std::string ExtendedCharText(std::uint16_t code) {
    if (const char character = ExtendedCharacter(code)) return std::string(1, character);
    return "{JAP:" + Hex4(code) + "}";
}

EncodedChar EncodeExtendedChar(std::uint8_t character) {
    if (const auto code = PunctuationCode(static_cast<char>(character)))
        return {{PrefixExtended, static_cast<std::uint8_t>(*code & 0xFF), static_cast<std::uint8_t>(*code >> 8)}, 3};
    switch (character) {
        case ' ': return {{PrefixControl, ControlJapSpace, 0}, 2};
        case '\r': return {{PrefixControl, 0, 0}, 1};
        case '\n': return {{ControlLineFeed, 0, 0}, 1};
        default: break;
    }
    for (const auto& range : AlnumRanges) {
        if (character >= static_cast<std::uint8_t>(range.FirstCharacter) &&
            character <= static_cast<std::uint8_t>(range.LastCharacter)) {
            const auto code = static_cast<std::uint16_t>(range.FirstCode + (character - range.FirstCharacter));
            return {{PrefixExtended, static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)}, 3};
        }
    }
    return {{static_cast<std::uint8_t>(character - 0x20), 0, 0}, 1};
}

}  // namespace scrivolt::format
