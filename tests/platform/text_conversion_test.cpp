/*
 * Checks the text conversions: hexadecimal fields to numbers, CP1251 bytes to UTF-8, and
 * upper-casing limited to Latin letters. Each is a plain call on a string, with no state between
 * calls.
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
    // The error text puts a $ before the input as given, so an empty field reads '$'. A leading
    // space or sign is refused, though strtoul would accept both.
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
    // CP1251 assigns no character to 98, so it becomes U+FFFD, three bytes in UTF-8.
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
    EXPECT_EQ(Cp1251ToUtf8("\x85\x88"), "…€");
}

TEST(LatinCase, UpperCasesOnlyLatinLetters) {
    EXPECT_EQ(UpperLatin("message_0a.bin"), "MESSAGE_0A.BIN");
    EXPECT_EQ(UpperLatin("абв.mes"), "абв.MES");
}

}  // namespace
}  // namespace platform
