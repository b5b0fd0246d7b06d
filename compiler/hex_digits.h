#pragma once
// The value of each byte as a hexadecimal digit, for the script's number
// fields: the scanner and the lint read them alike.
#include <array>
#include <cstdint>

namespace scrivolt {

// The value of every hexadecimal digit, -1 for every other byte.
inline constexpr auto HexDigits = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['A' + i] = static_cast<std::int8_t>(10 + i);
        values['a' + i] = static_cast<std::int8_t>(10 + i);
    }
    return values;
}();

}  // namespace scrivolt
