#pragma once
// Conversion of hexadecimal number fields, read as "$" followed by the field.
#include <cstdint>
#include <string_view>

namespace platform {

// Reads `digits` as a hexadecimal number (upper or lower case, at least one digit,
// nothing else). Anything else raises ConversionError with the text
// "'$<digits>' is not a valid integer value".
std::uint32_t ConvertHexField(std::string_view digits);

}  // namespace platform
