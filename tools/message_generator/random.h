#pragma once
// The generator's source of randomness: SplitMix64, with ranges derived here
// rather than by the standard distributions, so that one seed gives the same
// files on every machine and with every standard library.
#include <array>
#include <cstdint>
#include <span>

namespace scrivolt::generator {

class Random {
public:
    explicit Random(std::uint64_t seed) noexcept : state_(seed) {}

    std::uint64_t Next() noexcept {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform enough in [0, bound) for bounds far below 2^32; bound 0 gives 0.
    std::uint32_t Below(std::uint32_t bound) noexcept {
        return static_cast<std::uint32_t>(((Next() >> 32) * bound) >> 32);
    }
    // In [low, high], both included.
    std::uint32_t Between(std::uint32_t low, std::uint32_t high) noexcept { return low + Below(high - low + 1); }
    bool Percent(std::uint32_t chance) noexcept { return Below(100) < chance; }
    std::uint8_t Byte() noexcept { return static_cast<std::uint8_t>(Next() >> 56); }
    std::uint16_t Word() noexcept { return static_cast<std::uint16_t>(Next() >> 48); }

    template <class T>
    const T& Pick(std::span<const T> items) noexcept {
        return items[Below(static_cast<std::uint32_t>(items.size()))];
    }
    template <class T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) noexcept {
        return Pick(std::span<const T>(items));
    }

private:
    std::uint64_t state_;
};

}  // namespace scrivolt::generator
