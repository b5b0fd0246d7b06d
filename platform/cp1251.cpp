/*
 * Maps text between the single bytes of Windows-1251 and UTF-8 through one table, UpperHalf, which
 * is indexed directly in one direction and searched in the other. Cp1251ToUtf8 looks each upper
 * byte up and has AppendUtf8 encode it. Utf8ToCp1251 goes the other way: NextUtf8 decodes and
 * validates one sequence and moves the position on, then Cp1251Byte finds the byte for it. Bytes
 * below 80 are the same on both sides and bypass the table.
 */
#include "platform/cp1251.h"

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

namespace {

// Unicode code points of the bytes 80 to FF; the one unassigned byte (98)
// shows as the replacement character.
constexpr std::array<std::uint16_t, 128> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Three bytes are the longest form needed, since the table's 16-bit entries stop below 10000. For
// example, 0410 gives D0 90 and 20AC gives E2 82 AC. A larger code point would need a fourth
// branch.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool Continuation(std::uint8_t c) { return c >= 0x80 && c <= 0xBF; }

// The byte that shows as `codePoint`, or none.
std::optional<char> Cp1251Byte(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<char>(codePoint);
    // The table's last 64 entries run without a break from 0410 to 044F, so subtraction replaces a
    // search: 044F gives C0 + 3F = FF.
    if (codePoint >= 0x0410 && codePoint <= 0x044F) return static_cast<char>(0xC0 + (codePoint - 0x0410));
    // 98 shows as the replacement character here, and editors that keep an
    // undefined byte show it as the control U+0098: either comes back as 98.
    if (codePoint == 0x0098) return '\x98';
    // Only the first 40 (hex) entries are left to search. FFFD sits at index 18 (hex), so the
    // replacement character comes back as byte 98.
    for (std::size_t i = 0; i < 0x40; ++i)
        if (UpperHalf[i] == codePoint) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    // Room for two bytes per character is only an estimate: some upper bytes, such as 80, take
    // three, and the string then grows.
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        AppendUtf8(out, byte < 0x80 ? byte : UpperHalf[byte - 0x80]);
    }
    return out;
}

std::optional<char32_t> NextUtf8(std::string_view utf8, std::size_t& at) {
    // Reads past the end give 0, which is neither a continuation byte nor within the second byte's
    // bounds, so a sequence cut off by the end fails without a separate length check.
    const auto byte = [&](std::size_t i) {
        return at + i < utf8.size() ? static_cast<std::uint8_t>(utf8[at + i]) : std::uint8_t{0};
    };
    const std::uint8_t lead = byte(0);
    // The test of `at` tells a real zero byte, which is a valid character, from the 0 that stands
    // for the end.
    if (at < utf8.size() && lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;   // the bounds of the second byte
    std::uint8_t high = 0xBF;
    char32_t codePoint = 0;
    // C0 and C1 are left out because they could only begin overlong forms of characters below 80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        // After E0, a second byte below A0 would encode something under 0800; after ED, one above
        // 9F would give a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        // The same for four bytes: F0 needs 90 or more to reach 10000, and F4 at most 8F to stay
        // within 10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return std::nullopt;
    }
    if (byte(1) < low || byte(1) > high) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if (!Continuation(byte(i))) return std::nullopt;
        // Each continuation byte adds six bits: D0 90 starts as 10, becomes 400 after the shift
        // and ends as 0410.
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    at += length;
    return codePoint;
}

Utf8ToCp1251Result Utf8ToCp1251(std::string_view utf8) {
    Utf8ToCp1251Result result;
    result.Text.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const std::optional<char32_t> codePoint = NextUtf8(utf8, at);
        if (!codePoint) {
            result.IllFormed = start;
            break;
        }
        // A character without a byte is left out of Text and the reading goes on, so an ill-formed
        // sequence further on is still found; only the first such place is kept.
        if (const std::optional<char> byte = Cp1251Byte(*codePoint)) result.Text.push_back(*byte);
        else if (result.Unmapped == std::string_view::npos) result.Unmapped = start;
    }
    return result;
}

}  // namespace platform
