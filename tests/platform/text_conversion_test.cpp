/*
 * Checks the conversions of short texts: hexadecimal digits to a number, Windows-1251 to UTF-8 and
 * back, and Latin letters to upper case. The two directions of Windows-1251 are also run one after
 * the other over all 256 byte values, so a change to one has to be matched in the other. Failures
 * are part of what is checked: the exact message of a bad number, and the byte offsets at which a
 * text could not be converted.
 */
#include <gtest/gtest.h>

#include "platform/cp1251.h"
#include "platform/file_error.h"
#include "platform/hex_field.h"
#include "platform/latin_case.h"

namespace platform {
namespace {

TEST(HexField, ConvertsHexadecimalDigits) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"0012", 0x12}, {"7", 7}, {"ff", 0xFF}, {"FFFF", 0xFFFF}, {"aB", 0xAB}, {"12345", 0x12345},
    };
    for (const auto& [digits, value] : cases) EXPECT_EQ(ConvertHexField(digits), value) << digits;
}

TEST(HexField, RejectsAnythingElseWithThePlatformText) {
    // The message quotes the digits with a $ before them, so an empty field shows as '$'. A
    // leading blank or minus sign is refused too, though many number parsers accept them.
    const std::pair<const char*, const char*> cases[] = {
        {":1", "'$:1' is not a valid integer value"},
        {"", "'$' is not a valid integer value"},
        {"1G", "'$1G' is not a valid integer value"},
        {" 1", "'$ 1' is not a valid integer value"},
        {"-1", "'$-1' is not a valid integer value"},
    };
    for (const auto& [digits, text] : cases) {
        try {
            ConvertHexField(digits);
            ADD_FAILURE() << digits << " converted";
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), text);
        }
    }
}

TEST(Cp1251, ConvertsToUtf8) {
    EXPECT_EQ(Cp1251ToUtf8("FOO"), "FOO");
    EXPECT_EQ(Cp1251ToUtf8("\xC0\xFF\xA8\xB8"), "АяЁё");
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
    EXPECT_EQ(Cp1251ToUtf8("\x85\x88"), "…€");
}

TEST(Cp1251, EveryByteComesBackFromWhatItShows) {
    // Byte 98 shows as U+FFFD, so the way back has to turn that character into 98 again, or this
    // round trip breaks.
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const Utf8ToCp1251Result back = Utf8ToCp1251(Cp1251ToUtf8(bytes));
    EXPECT_EQ(back.Text, bytes);
    EXPECT_EQ(back.IllFormed, std::string_view::npos);
    EXPECT_EQ(back.Unmapped, std::string_view::npos);
    // The control U+0098, as editors that keep an undefined byte show 98.
    EXPECT_EQ(Utf8ToCp1251("\xC2\x98").Text, "\x98");
}

TEST(Cp1251, NamesTheFirstCharacterWithoutAByteAndTheFirstSequenceThatIsNotUtf8) {
    // Both results are byte offsets, with npos for nothing found. In the first row я takes bytes 0
    // and 1, so the emoji is reported at 2.
    constexpr auto None = std::string_view::npos;
    struct Case {
        const char* Utf8;
        std::size_t IllFormed;
        std::size_t Unmapped;
    };
    const Case cases[] = {
        {"я😀ё✓", None, 2},           // the first of two, by its first byte
        {"aé", None, 1},               // a Latin letter Windows-1251 lacks
        {"ab\xC0\x80", 2, None},       // an overlong form
        {"\xED\xA0\x80", 0, None},      // a surrogate
        {"\xF4\x90\x80\x80", 0, None},  // above 10FFFF
        {"a\xE2\x82", 1, None},         // cut short
        {"\xD0", 0, None},
        {"\xBF", 0, None},              // a continuation alone
        {"😀\xFF", 4, 0},              // both, the unmapped one first
        {"\xFF😀", 0, None},            // the ill-formed byte ends the reading
    };
    for (const Case& c : cases) {
        const Utf8ToCp1251Result result = Utf8ToCp1251(c.Utf8);
        EXPECT_EQ(result.IllFormed, c.IllFormed) << c.Utf8;
        EXPECT_EQ(result.Unmapped, c.Unmapped) << c.Utf8;
    }
    // Reading starts past the a, at 1, and the emoji takes four bytes, so the position is left at
    // 5.
    std::size_t at = 1;
    EXPECT_EQ(NextUtf8("a😀", at), U'😀');
    EXPECT_EQ(at, 5u);
}

TEST(LatinCase, UpperCasesOnlyLatinLetters) {
    EXPECT_EQ(UpperLatin("message_0a.bin"), "MESSAGE_0A.BIN");
    EXPECT_EQ(UpperLatin("абв.mes"), "абв.MES");
}

}  // namespace
}  // namespace platform
