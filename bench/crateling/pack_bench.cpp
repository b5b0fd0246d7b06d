// Times `crateling pack` on the 20,000-entry workload with a tenth of its
// entries replaced (every tenth entry; of those a third shrink, a third keep
// their size and a third grow and move to the end), and in the same run a
// plain copy of msg.arc with a read/write loop: the least any tool that
// writes a new archive has to do. Prints the medians of a few rounds and
// their ratio; the bar is 1.5. The same copy by cp(1), started through the
// shell as pack is, is timed too and its ratio printed for comparison.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/crateling/workload.h"
#include "bench/support/bench_corpus.h"
#include "tests/support/workspace.h"

namespace {

namespace fs = std::filesystem;
using crateling_bench::EntryCount;

constexpr std::size_t ReplacedEvery = 10;
constexpr int Rounds = 5;
constexpr double Bar = 1.5;
constexpr std::size_t CopyChunk = std::size_t{1} << 20;

// Writes the replacements into `files`, flat as the compiler's dst/ folder is.
// Returns how many grow.
std::size_t WriteReplacements(const fs::path& files, const std::vector<std::uint32_t>& sizes) {
    std::size_t growing = 0;
    for (std::size_t i = 0; i < EntryCount; i += ReplacedEvery) {
        std::size_t size = sizes[i];
        switch ((i / ReplacedEvery) % 3) {
            case 0: size /= 2; break;
            case 1: break;
            default:
                size += size / 2;
                ++growing;
                break;
        }
        crateling_bench::WriteBytes(files / crateling_bench::EntryName(i),
                                    crateling_testing::Bytes(size, static_cast<std::uint8_t>(~i)));
    }
    return growing;
}

// Also flushes the previous run's writes, so that no run pays for another's.
void RemoveOutputs(const fs::path& out) {
    fs::remove(out / "msg.arc");
    fs::remove(out / "copy.arc");
    ::sync();
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

int RunPack(const fs::path& folder, bool show) {
    const std::string command = "cd " + Quoted(folder) + " && " + Quoted(CRATELING_PATH) + " pack files out" +
                                (show ? " | tail -n 4" : " > /dev/null");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CopyByCp(const fs::path& folder) {
    const std::string command = "cd " + Quoted(folder) + " && cp --reflink=never msg.arc out/copy.arc";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cp failed");
}

void PlainCopy(const fs::path& from, const fs::path& to) {
    const int input = ::open(from.c_str(), O_RDONLY);
    const int output = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (input < 0 || output < 0) throw std::runtime_error("cannot open the copy's files");
    std::vector<char> buffer(CopyChunk);
    for (;;) {
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0) throw std::runtime_error("copy read failed");
        if (got == 0) break;
        if (::write(output, buffer.data(), static_cast<std::size_t>(got)) != got) {
            throw std::runtime_error("copy write failed");
        }
    }
    ::close(input);
    if (::close(output) != 0) throw std::runtime_error("copy close failed");
}

}  // namespace

int main() {
    try {
        const testing_support::Workspace folder(false);  // removed however the program ends
        const fs::path root = folder.Root();
        const auto sizes = crateling_bench::BuildWorkload(root);
        fs::create_directory(root / "files");
        fs::create_directory(root / "out");
        const std::size_t growing = WriteReplacements(root / "files", sizes);
        std::printf("workload: %zu entries, msg.arc %.1f MB, %zu replaced (%zu of them grow and move)\n", EntryCount,
                    static_cast<double>(fs::file_size(root / "msg.arc")) / 1e6, EntryCount / ReplacedEvery, growing);

        // One run to show its closing lines and to see that it works at all.
        if (RunPack(root, true) != 0) throw std::runtime_error("crateling pack failed");

        std::vector<double> pack, copy, cp;
        for (int round = 0; round < Rounds; ++round) {
            // Alternate the order so that neither side always meets the other's writeback.
            const auto timePack = [&] {
                RemoveOutputs(root / "out");
                pack.push_back(bench::Seconds([&] {
                    if (RunPack(root, false) != 0) throw std::runtime_error("crateling pack failed");
                }));
            };
            const auto timeCopy = [&] {
                RemoveOutputs(root / "out");
                copy.push_back(bench::Seconds([&] { PlainCopy(root / "msg.arc", root / "out" / "copy.arc"); }));
            };
            const auto timeCp = [&] {
                RemoveOutputs(root / "out");
                cp.push_back(bench::Seconds([&] { CopyByCp(root); }));
            };
            if (round % 2 == 0) {
                timePack();
                timeCopy();
                timeCp();
            } else {
                timeCp();
                timeCopy();
                timePack();
            }
            std::printf("round %d: pack %.3f s, copy %.3f s, cp %.3f s\n", round + 1, pack.back(), copy.back(),
                        cp.back());
        }
        const double ratio = bench::Median(pack) / bench::Median(copy);
        std::printf("pack (median of %d): %.3f s\ncopy (median of %d): %.3f s\ncp   (median of %d): %.3f s\n", Rounds,
                    bench::Median(pack), Rounds, bench::Median(copy), Rounds, bench::Median(cp));
        std::printf("ratio to cp: %.2f\n", bench::Median(pack) / bench::Median(cp));
        std::printf("ratio: %.2f (bar %.1f) %s\n", ratio, Bar, ratio <= Bar ? "PASS" : "FAIL");
        return ratio <= Bar ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crateling_pack_bench: %s\n", error.what());
        return 2;
    }
}
