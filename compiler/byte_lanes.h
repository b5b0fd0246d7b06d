#pragma once
// Sixteen bytes handled at once, in the compilers' generic vector type, which
// every target's compiler turns into its own vector instructions. A lane
// comparison gives all ones in the lanes where it holds.
#include <cstdint>
#include <cstring>

namespace scrivolt {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

inline Bytes16 LoadBytes16(const void* from) {
    Bytes16 bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    return bytes;
}

inline void StoreBytes16(void* to, Bytes16 bytes) { std::memcpy(to, &bytes, sizeof bytes); }

// The lanes of a comparison's result as two words, lane 0 in the low byte of
// the first, so that bit scans find lanes in order.
struct LaneWords {
    std::uint64_t Low;
    std::uint64_t High;
};

inline LaneWords WordsOfLanes(Bytes16 lanes) {
    LaneWords words;
    std::memcpy(&words.Low, &lanes, sizeof words.Low);
    std::memcpy(&words.High, reinterpret_cast<const char*>(&lanes) + sizeof words.Low, sizeof words.High);
    return words;
}

}  // namespace scrivolt
