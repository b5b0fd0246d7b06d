#include "tests/support/temporary_folder.h"

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>

namespace testing_support {

namespace {

std::string HexSuffix(std::uint64_t value) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text(12, '0');
    for (auto& digit : text) {
        digit = Digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

}  // namespace

std::filesystem::path CreateUniqueFolder(std::string_view prefix) {
    // create_directory says whether it made the folder, so a name another
    // process took first is never shared, whatever the quality of the seed.
    static std::atomic<std::uint64_t> counter{0};
    static const std::uint64_t seed =
        (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937_64 generator(seed ^ counter.fetch_add(1));
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name(prefix);
        name += HexSuffix(generator());
        const std::filesystem::path folder = base / name;
        if (std::filesystem::create_directory(folder)) return folder;
    }
    throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

}  // namespace testing_support
