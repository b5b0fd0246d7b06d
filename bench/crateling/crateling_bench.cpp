// Times crateling on a large workload and, in the same run, the irreducible
// work done by standard tools: decompressing arc.arc with zcat, then copying
// the same entries into the same number of files with a plain read/write loop.
// Prints the medians of a few rounds and their ratio; the bar is 1.5.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/workspace.h"
#include "bench/crateling/workload.h"
#include "bench/support/bench_corpus.h"
#include "tests/unpacker/archive_builder.h"

namespace {

namespace fs = std::filesystem;
using crateling_testing::Bytes;

using crateling_bench::EntryCount;
using crateling_bench::EntryName;
using crateling_bench::MaxEntrySize;
constexpr int Rounds = 5;
constexpr double Bar = 1.5;

// Also flushes the previous run's writes, so that no run pays for another's.
void RemoveOutputs(const fs::path& folder) {
    for (std::size_t i = 0; i < EntryCount; ++i) fs::remove(folder / EntryName(i));
    ::sync();
}

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string Quoted(const fs::path& path) {
    std::string quoted = path.string();
    quoted.insert(quoted.begin(), '\'');
    quoted += '\'';
    return quoted;
}

void RunCrateling(const fs::path& folder) {
    Shell("cd " + Quoted(folder) + " && " + Quoted(CRATELING_PATH) + " > /dev/null");
}

// The baseline: what any unpacker has to do at the least.
void RunBaseline(const fs::path& folder, const std::vector<std::uint32_t>& sizes) {
    Shell("zcat " + Quoted(folder / "arc.arc") + " > /dev/null");
    const int archive = ::open((folder / "msg.arc").c_str(), O_RDONLY);
    if (archive < 0) throw std::runtime_error("cannot open msg.arc");
    std::vector<char> buffer(MaxEntrySize);
    off_t offset = static_cast<off_t>(16 + 16 * EntryCount);
    for (std::size_t i = 0; i < EntryCount; ++i) {
        if (::pread(archive, buffer.data(), sizes[i], offset) != static_cast<ssize_t>(sizes[i])) {
            throw std::runtime_error("baseline read failed");
        }
        offset += sizes[i];
        const int output = ::open((folder / EntryName(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (output < 0 || ::write(output, buffer.data(), sizes[i]) != static_cast<ssize_t>(sizes[i]) ||
            ::close(output) != 0) {
            throw std::runtime_error("baseline write failed");
        }
    }
    ::close(archive);
}

}  // namespace

int main() {
    try {
        const testing_support::Workspace folder(false);  // removed however the program ends
        const auto sizes = crateling_bench::BuildWorkload(folder.Root());
        std::uint64_t total = 0;
        for (const auto size : sizes) total += size;
        std::printf("workload: %zu entries, %.1f MB, arc.arc %.1f KB\n", EntryCount, total / 1e6,
                    fs::file_size(folder.Root() / "arc.arc") / 1e3);

        std::vector<double> crateling, baseline;
        for (int round = 0; round < Rounds; ++round) {
            // Alternate the order so that neither side always meets the other's writeback.
            const auto timeCrateling = [&] {
                RemoveOutputs(folder.Root());
                crateling.push_back(bench::Seconds([&] { RunCrateling(folder.Root()); }));
            };
            const auto timeBaseline = [&] {
                RemoveOutputs(folder.Root());
                baseline.push_back(bench::Seconds([&] { RunBaseline(folder.Root(), sizes); }));
            };
            if (round % 2 == 0) {
                timeCrateling();
                timeBaseline();
            } else {
                timeBaseline();
                timeCrateling();
            }
            std::printf("round %d: crateling %.3f s, baseline %.3f s\n", round + 1, crateling.back(), baseline.back());
        }
        const double ratio = bench::Median(crateling) / bench::Median(baseline);
        std::printf("crateling (median of %d): %.3f s\nbaseline  (median of %d): %.3f s\nratio: %.2f (bar %.1f) %s\n",
                    Rounds, bench::Median(crateling), Rounds, bench::Median(baseline), ratio, Bar, ratio <= Bar ? "PASS" : "FAIL");
        return ratio <= Bar ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crateling_bench: %s\n", error.what());
        return 2;
    }
}
