/*
 * Checks the game's character codes in both directions and the small layout helpers beside them.
 * Hand-written tables pin chosen codes for MES and BIN mode, with and without the ANSI shift.
 * Loops then compare functions with each other: the sixteen-lane decoder with the single one, and
 * the encoders with the decoders. A mistake shared by both sides of such a loop shows only in the
 * tables, so a change to a mapping needs its expected rows here as well.
 */
#include <gtest/gtest.h>

#include "format/character_mapping.h"
#include "format/hex_notation.h"
#include "format/message_format.h"
#include "format/punctuation_table.h"

namespace scrivolt::format {
namespace {

// One row serves both directions: the decoding test feeds Code and expects Character, the encoding
// test feeds Character and expects Code.
struct SingleByteCase {
    std::uint8_t Code;
    bool BinMode;
    bool AnsiShift;
    std::uint8_t Character;
};

TEST(SingleByteMapping, DecodesByModeAndShift) {
    // In MES mode a character is its code plus 0x20, so 0x21 gives 0x41, 'A'. In BIN mode it is
    // 0x100 minus the code, so 0xBF gives 0x41 too, but 0x00 is a space in both. The shift adds
    // 0x40 to results from 0x80 to 0xBF: MES code 0x60 gives 0x80, then 0xC0. A result already at
    // 0xC0, as from MES code 0xA0, stays there.
    const SingleByteCase cases[] = {
        {0x00, false, false, ' '},  {0x21, false, false, 'A'},  {0x00, true, false, ' '},
        {0xBF, true, false, 'A'},   {0x3B, false, false, '['},  {0x5B, false, false, '{'},
        {0x60, false, false, 0x80}, {0x60, false, true, 0xC0},  {0x9F, false, true, 0xFF},
        {0xA0, false, true, 0xC0},  {0xDF, false, false, 0xFF}, {0x80, true, true, 0xC0},
        {0x01, true, false, 0xFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeSingleByte(c.Code, c.BinMode, c.AnsiShift), c.Character)
            << "code " << Hex2(c.Code) << " bin " << c.BinMode << " ansi " << c.AnsiShift;
    }
}

TEST(SingleByteMapping, EncodesByModeAndShift) {
    // Encoding undoes the shift first: with it, 0xE0 becomes 0xA0, which is 0x80 in MES mode and
    // 0x60 in BIN mode. 0xA8 lies below the shifted range and keeps its plain MES code 0x88. The
    // tab follows the same arithmetic modulo 0x100: 0x09 - 0x20 is 0xE9, and 0x100 - 0x09 is 0xF7.
    const SingleByteCase cases[] = {
        {0x21, false, false, 'A'}, {0xBF, true, false, 'A'}, {0x00, true, false, ' '},
        {0x60, false, true, 0xC0}, {0x80, false, true, 0xE0}, {0x80, true, true, 0xC0},
        {0x60, true, true, 0xE0},  {0x88, false, true, 0xA8}, {0xA0, false, false, 0xC0},
        {0xE9, false, false, '\t'}, {0xF7, true, false, '\t'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeSingleByte(c.Character, c.BinMode, c.AnsiShift), c.Code)
            << "character " << Hex2(c.Character) << " bin " << c.BinMode << " ansi " << c.AnsiShift;
    }
}

TEST(SingleByteMapping, SixteenAtOnceDecodeAsOneAtATime) {
    for (const bool binMode : {false, true}) {
        for (const bool ansiShift : {false, true}) {
            // All 256 byte values go through, including those above LastSingleByte, so the two
            // decoders must also agree on bytes that are not single-byte characters.
            for (int first = 0; first < 256; first += 16) {
                std::uint8_t codes[16];
                for (int lane = 0; lane < 16; ++lane) codes[lane] = static_cast<std::uint8_t>(first + lane);
                std::uint8_t characters[16];
                StoreBytes16(characters, DecodeSingleBytes16(LoadBytes16(codes), binMode, ansiShift));
                for (int lane = 0; lane < 16; ++lane) {
                    EXPECT_EQ(characters[lane], DecodeSingleByte(codes[lane], binMode, ansiShift))
                        << "code " << Hex2(codes[lane]) << " bin " << binMode << " ansi " << ansiShift;
                }
            }
        }
    }
}

TEST(SingleByteMapping, RoundTripsEveryCodeThatTheShiftLeavesAlone) {
    for (const bool binMode : {false, true}) {
        for (const bool ansiShift : {false, true}) {
            for (int code = 0; code <= LastSingleByte; ++code) {
                const auto character = DecodeSingleByte(static_cast<std::uint8_t>(code), binMode, ansiShift);
                const auto back = EncodeSingleByte(character, binMode, ansiShift);
                // With the shift, two codes can decode to one character and the encoder can return
                // only one of them. MES codes 0x60 and 0xA0 both give 0xC0, which encodes to 0x60.
                // In BIN mode 0x80 and 0x40 share 0xC0, which encodes to 0x80.
                const bool unshiftedInUpperRange = ansiShift && DecodeSingleByte(static_cast<std::uint8_t>(code), binMode, false) >= 0xC0;
                if (unshiftedInUpperRange) {
                    // These codes come back moved by 40: down in MES mode, up in BIN mode.
                    EXPECT_EQ(back, binMode ? code + 0x40 : code - 0x40) << code;
                } else {
                    EXPECT_EQ(back, code) << "code " << code << " bin " << binMode << " ansi " << ansiShift;
                }
            }
        }
    }
}

TEST(ExtendedCharacters, ShowPunctuationDigitsLettersOrJapTag) {
    // Digits, capitals and small letters form one unbroken run from 0x0172 to 0x01AF. 0x01B0 lies
    // just past its end and 0x00E4 in a gap between punctuation codes, so both fall back to the
    // tag.
    const std::pair<std::uint16_t, std::string> cases[] = {
        {0x00E2, ","},  {0x0135, "@"}, {0x010E, "{"}, {0x0172, "0"}, {0x017B, "9"}, {0x017C, "A"},
        {0x0195, "Z"},  {0x0196, "a"}, {0x01AF, "z"}, {0x1234, "{JAP:1234}"}, {0x0000, "{JAP:0000}"},
        {0x01B0, "{JAP:01B0}"}, {0x00E4, "{JAP:00E4}"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(ExtendedCharText(code), text) << Hex4(code);
}

TEST(ExtendedCharacters, EncodeEveryKindOfCharacter) {
    struct Case {
        char Character;
        std::vector<std::uint8_t> Bytes;
    };
    // Visible characters take the prefix 0xE0 and then the code, low byte first: '{' is 0x010E,
    // hence E0 0E 01. Space, the line-end characters and the tab have byte sequences of their own
    // without that prefix.
    const Case cases[] = {
        {',', {0xE0, 0xE2, 0x00}}, {'{', {0xE0, 0x0E, 0x01}}, {'0', {0xE0, 0x72, 0x01}},
        {'Z', {0xE0, 0x95, 0x01}}, {'b', {0xE0, 0x97, 0x01}}, {' ', {0xFF, 0xFE}},
        {'\r', {0xFF}},            {'\n', {0xFD}},            {'\t', {0xE9}},
    };
    for (const auto& c : cases) {
        const EncodedChar encoded = EncodeExtendedChar(static_cast<std::uint8_t>(c.Character));
        EXPECT_EQ(std::vector<std::uint8_t>(encoded.Bytes, encoded.Bytes + encoded.Size), c.Bytes) << c.Character;
    }
}

TEST(ExtendedCharacters, EveryPunctuationEntryRoundTrips) {
    for (const auto& entry : PunctuationTable) {
        EXPECT_EQ(ExtendedCharText(entry.Code), std::string(1, entry.Character));
        const EncodedChar encoded = EncodeExtendedChar(static_cast<std::uint8_t>(entry.Character));
        // Stops the test on a wrong size, since the next check reads the second and third bytes.
        ASSERT_EQ(encoded.Size, 3);
        EXPECT_EQ(encoded.Bytes[1] | encoded.Bytes[2] << 8, entry.Code);
    }
}

TEST(Layout, HexNotationAndRounding) {
    EXPECT_EQ(Hex2(0x0A), "0A");
    EXPECT_EQ(Hex4(0x1F), "001F");
    // The width is a minimum: a value of more than four digits keeps them all.
    EXPECT_EQ(Hex4(0x12345), "12345");
    EXPECT_EQ(RoundUpTo16(16), 16u);
    EXPECT_EQ(RoundUpTo16(17), 32u);
    EXPECT_EQ(RoundUpTo16(0), 0u);
    EXPECT_EQ(MessageAreaOffset(1), 84u);
}

}  // namespace
}  // namespace scrivolt::format
