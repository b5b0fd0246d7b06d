#pragma once
// Sixteen bytes handled at once, in the compilers' generic vector type, which
// every target's compiler turns into its own vector instructions. A lane
// comparison gives all ones in the lanes where it holds.
#include <bit>
#include <cstdint>
#include <cstring>

namespace scrivolt::format {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

inline Bytes16 LoadBytes16(const void* from) {
    Bytes16 bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    return bytes;
}

inline void StoreBytes16(void* to, Bytes16 bytes) { std::memcpy(to, &bytes, sizeof bytes); }

// Every lane set to `value`.
inline Bytes16 SplatBytes16(std::uint8_t value) { return Bytes16{} + value; }

// Whether any lane of a comparison's result holds.
inline bool AnyLane(Bytes16 lanes) {
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The first lane of a comparison's result that holds, 16 when none does:
// the trailing zero bits of each half, with no branch between the halves.
inline unsigned FirstLane(Bytes16 lanes) {
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    // Lane 0 is the byte at the lowest address: the low end of a half on a
    // little-endian target, its high end otherwise.
    const auto lanesBefore = [](std::uint64_t half) {
        const int zeros = std::endian::native == std::endian::little ? std::countr_zero(half) : std::countl_zero(half);
        return static_cast<unsigned>(zeros) / 8;  // 8 when the half is clear
    };
    const unsigned low = lanesBefore(halves[0]);
    const unsigned high = lanesBefore(halves[1]);
    return low + (low == 8 ? high : 0);
}

}  // namespace scrivolt::format
