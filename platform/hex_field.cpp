/*
 * Turns a string of hexadecimal digits into a 32-bit number, or throws with the rejected text
 * quoted.
 */
#include "platform/hex_field.h"

#include <string>

#include "platform/file_error.h"

namespace platform {

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

[[noreturn]] void Reject(std::string_view digits) {
    std::string text = "'$";
    text += digits;
    text += "' is not a valid integer value";
    throw ConversionError(text);
}

}  // namespace

std::uint32_t ConvertHexField(std::string_view digits) {
    // Eight digits fill 32 bits exactly, so the sum below cannot overflow; leading zeros count
    // towards the eight.
    if (digits.empty() || digits.size() > 8) Reject(digits);
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) Reject(digits);
        // "1F" gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace platform
