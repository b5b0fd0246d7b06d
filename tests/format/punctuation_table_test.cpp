// The punctuation table pinned to the game's codes, written out here rather
// than taken from the table, so that a changed entry cannot pass through the
// generator and the decoder alike.
#include "format/punctuation_table.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using scrivolt::format::PunctuationCharacter;
using scrivolt::format::PunctuationCode;
using scrivolt::format::PunctuationTable;

constexpr std::string_view Characters = ",.:;?!'`^_/\\~|()[]{}+-=<>\"$%#&*@";
constexpr std::uint16_t Codes[] = {
    0x00E2, 0x00E3, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00EB, 0x00EC, 0x00EE, 0x00F0, 0x00FD,
    0x00FE, 0x00FF, 0x0101, 0x0108, 0x0109, 0x010C, 0x010D, 0x010E, 0x010F, 0x011A, 0x011B,
    0x011F, 0x0121, 0x0122, 0x012B, 0x012E, 0x0131, 0x0132, 0x0133, 0x0134, 0x0135,
};

TEST(PunctuationTableTest, HoldsTheGamesThirtyTwoCodesInItsOrder) {
    ASSERT_EQ(Characters.size(), 32u);
    ASSERT_EQ(PunctuationTable.size(), Characters.size());
    for (std::size_t i = 0; i < Characters.size(); ++i) {
        EXPECT_EQ(PunctuationTable[i].Character, Characters[i]) << "entry " << i;
        EXPECT_EQ(PunctuationTable[i].Code, Codes[i]) << "entry " << i;
        EXPECT_EQ(PunctuationCode(Characters[i]), Codes[i]) << Characters[i];
        EXPECT_EQ(PunctuationCharacter(Codes[i]), Characters[i]) << Codes[i];
    }
}

TEST(PunctuationTableTest, NoOtherCharacterOrCodeIsPunctuation) {
    for (int c = 0; c < 256; ++c) {
        if (Characters.find(static_cast<char>(c)) != std::string_view::npos) continue;
        EXPECT_FALSE(PunctuationCode(static_cast<char>(c))) << c;
    }
    for (const std::uint16_t code : {0x00E1, 0x00E4, 0x0100, 0x0136, 0x0000})
        EXPECT_FALSE(PunctuationCharacter(code)) << code;
}

}  // namespace
