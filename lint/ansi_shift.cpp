#include "lint/ansi_shift.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "format/byte_lanes.h"
#include "format/character_mapping.h"

namespace scrivolt::lint {

namespace {

constexpr std::size_t WordBits = 64;
constexpr std::size_t Lanes = 16;

// The lanes of a comparison's result that hold, as sixteen bits, the first
// lane's lowest: each half's lanes are all ones or none, and the product
// gathers byte k's low bit at bit 56 + k with no two of its terms meeting.
std::uint64_t LaneBits(format::Bytes16 lanes) {
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    const auto gather = [](std::uint64_t half) {
        return ((half & 0x0101010101010101) * 0x0102040810204080) >> 56;
    };
    if constexpr (std::endian::native == std::endian::little) return gather(halves[0]) | gather(halves[1]) << 8;
    std::uint64_t bits = 0;  // elsewhere lane by lane
    for (std::size_t lane = 0; lane < Lanes; ++lane) bits |= std::uint64_t{lanes[lane] != 0} << lane;
    return bits;
}

}  // namespace

void ApplyAnsiShift(std::string& text, ShiftedPlaces& moved) {
    using format::Bytes16;
    moved.assign((text.size() + WordBits - 1) / WordBits, 0);
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    const std::size_t whole = text.size() / Lanes * Lanes;
    // Sixteen at a time: a byte from 80 to BF has its top bits 10, and the
    // shift sets the next one.
    for (std::size_t at = 0; at < whole; at += Lanes) {
        const Bytes16 characters = format::LoadBytes16(bytes + at);
        const auto shifted =
            static_cast<Bytes16>((characters & format::SplatBytes16(0xC0)) == format::SplatBytes16(0x80));
        format::StoreBytes16(bytes + at, characters | (shifted & format::SplatBytes16(0x40)));
        moved[at / WordBits] |= LaneBits(shifted) << (at % WordBits);
    }
    for (std::size_t at = whole; at < text.size(); ++at) {
        const unsigned char c = bytes[at];
        if (format::WithAnsiShift(c) == c) continue;
        bytes[at] = format::WithAnsiShift(c);
        moved[at / WordBits] |= std::uint64_t{1} << (at % WordBits);
    }
}

bool ReadsAsShifted(std::string_view shifted, std::string_view plain) {
    using format::Bytes16;
    if (shifted.size() != plain.size()) return false;
    // Four steps of sixteen before each look at the differences: they are
    // nearly always none, and the look is a branch.
    constexpr std::size_t Stride = 4 * Lanes;
    const std::size_t whole = plain.size() / Stride * Stride;
    for (std::size_t at = 0; at < whole; at += Stride) {
        Bytes16 differ{};
        for (std::size_t step = at; step < at + Stride; step += Lanes) {
            const Bytes16 characters = format::LoadBytes16(plain.data() + step);
            const auto moves = static_cast<Bytes16>((characters & format::SplatBytes16(0xC0)) == format::SplatBytes16(0x80));
            differ |= (characters | (moves & format::SplatBytes16(0x40))) ^ format::LoadBytes16(shifted.data() + step);
        }
        if (format::AnyLane(differ)) return false;
    }
    for (std::size_t at = whole; at < plain.size(); ++at)
        if (static_cast<unsigned char>(shifted[at]) != format::WithAnsiShift(static_cast<unsigned char>(plain[at])))
            return false;
    return true;
}

bool AnyMoved(const ShiftedPlaces& moved, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    const std::size_t first = from / WordBits;
    const std::size_t last = (to - 1) / WordBits;
    const auto mask = [&](std::size_t word) {
        std::uint64_t bits = ~std::uint64_t{0};
        if (word == first) bits &= ~std::uint64_t{0} << (from % WordBits);
        if (word == last && to % WordBits != 0) bits &= ~(~std::uint64_t{0} << (to % WordBits));
        return bits;
    };
    for (std::size_t word = first; word <= last; ++word)
        if ((moved[word] & mask(word)) != 0) return true;
    return false;
}

}  // namespace scrivolt::lint
