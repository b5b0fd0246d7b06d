// The shift of a script decompiled without it, in place, and the places it
// moved: every byte value at every place of a word and of the sixteen-byte
// steps, texts of every length around them, and ranges across words; and
// a script told to read as the shifted text before it is made.
#include <gtest/gtest.h>

#include <string>

#include "format/character_mapping.h"
#include "lint/ansi_shift.h"

namespace {

using scrivolt::lint::AnyMoved;
using scrivolt::lint::ApplyAnsiShift;
using scrivolt::lint::IsMoved;
using scrivolt::lint::ShiftedPlaces;

bool Moves(unsigned char c) { return scrivolt::format::WithAnsiShift(c) != c; }

// Bytes that cycle through all 256 values, starting at `first`.
std::string Cycling(std::size_t length, unsigned first) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((first + i * 7) % 256);
    return text;
}

TEST(AnsiShift, ShiftsEachByteAndMarksExactlyTheOnesItMoved) {
    for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 200u, 1000u}) {
        for (const unsigned first : {0u, 0x80u, 0xBFu}) {
            const std::string plain = Cycling(length, first);
            std::string text = plain;
            ShiftedPlaces moved;
            ApplyAnsiShift(text, moved);
            ASSERT_EQ(text.size(), plain.size());
            for (std::size_t i = 0; i < length; ++i) {
                const auto c = static_cast<unsigned char>(plain[i]);
                EXPECT_EQ(static_cast<unsigned char>(text[i]), scrivolt::format::WithAnsiShift(c)) << length << " at " << i;
                EXPECT_EQ(IsMoved(moved, i), Moves(c)) << length << " at " << i;
            }
        }
    }
}

TEST(AnsiShift, TellsAMovedByteInAnyRange) {
    // One letter from 80 to BF among bytes the shift leaves, at places about word ends.
    for (const std::size_t letter : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 190u}) {
        std::string text(200, 'a');
        text[letter] = '\xA8';
        ShiftedPlaces moved;
        ApplyAnsiShift(text, moved);
        for (std::size_t from = 0; from <= text.size(); from += 3) {
            for (std::size_t to = from; to <= text.size(); to += 5)
                EXPECT_EQ(AnyMoved(moved, from, to), from <= letter && letter < to) << letter << ": " << from << ".." << to;
        }
    }
}

TEST(AnsiShift, TellsAScriptThatReadsAsTheShiftedTextWithoutShifting) {
    for (const std::size_t length : {0u, 1u, 15u, 16u, 63u, 64u, 65u, 200u}) {
        const std::string plain = Cycling(length, 0x7Fu);
        std::string shifted = plain;
        ShiftedPlaces moved;
        ApplyAnsiShift(shifted, moved);
        EXPECT_TRUE(scrivolt::lint::ReadsAsShifted(shifted, plain)) << length;
        EXPECT_FALSE(scrivolt::lint::ReadsAsShifted(shifted + "a", plain)) << length;
        // One byte otherwise, at every place: the unshifted letter too.
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = shifted;
            other[at] = other[at] == plain[at] ? static_cast<char>(other[at] ^ 1) : plain[at];
            EXPECT_FALSE(scrivolt::lint::ReadsAsShifted(other, plain)) << length << " at " << at;
        }
    }
}

}  // namespace
