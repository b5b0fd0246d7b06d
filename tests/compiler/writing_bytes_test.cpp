#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compiler/writing_bytes.h"

namespace scrivolt {
namespace {

TEST(WritingBytes, LineEndsHaveTheirControlCodesInEveryMode) {
    for (const bool binMode : {false, true}) {
        for (const bool ansiShift : {false, true}) {
            EXPECT_EQ(WritingByte('\r', binMode, ansiShift), format::PrefixControl);
            EXPECT_EQ(WritingByte('\n', binMode, ansiShift), format::ControlLineFeed);
            EXPECT_EQ(WritingByte('A', binMode, ansiShift), format::EncodeSingleByte('A', binMode, ansiShift));
        }
    }
}

// A run is written many characters at a time with a tail of single ones: every
// character, at every length and start around the vector widths, must come
// out as the one-at-a-time byte.
TEST(WritingBytes, ARunWritesEachCharacterAsItsOwnByte) {
    std::vector<char> text(256 + 70);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 37 + i / 256);
    for (const bool binMode : {false, true}) {
        for (const bool ansiShift : {false, true}) {
            for (std::size_t start = 0; start < 3; ++start) {
                for (const std::size_t count : {0, 1, 7, 15, 16, 17, 31, 33, 64, 65, 256, 320}) {
                    std::vector<std::uint8_t> written(count + 1, 0xAA);
                    WritePlainRun(text.data() + start, count, written.data(), binMode, ansiShift);
                    for (std::size_t i = 0; i < count; ++i) {
                        const auto c = static_cast<std::uint8_t>(text[start + i]);
                        ASSERT_EQ(written[i], WritingByte(c, binMode, ansiShift))
                            << "character " << int{c} << " bin " << binMode << " ansi " << ansiShift;
                    }
                    EXPECT_EQ(written[count], 0xAA) << "written past the run of " << count;
                }
            }
        }
    }
}

// The block form takes the mode and the shift as masks: every character in
// every mode must give the one-at-a-time byte.
TEST(WritingBytes, SixteenAtOnceGiveEachCharactersOwnByte) {
    for (const bool binMode : {false, true}) {
        for (const bool ansiShift : {false, true}) {
            for (int first = 0; first < 256; first += 16) {
                format::Bytes16 characters;
                for (int lane = 0; lane < 16; ++lane) characters[lane] = static_cast<std::uint8_t>(first + lane);
                const format::Bytes16 written = WritingBytes16(characters, binMode, ansiShift);
                for (int lane = 0; lane < 16; ++lane) {
                    const auto c = static_cast<std::uint8_t>(first + lane);
                    ASSERT_EQ(written[lane], WritingByte(c, binMode, ansiShift))
                        << "character " << int{c} << " bin " << binMode << " ansi " << ansiShift;
                }
            }
        }
    }
}

}  // namespace
}  // namespace scrivolt
