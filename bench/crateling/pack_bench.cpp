// Times `crateling pack` on the 20,000-entry workload with a tenth of its
// entries replaced (every tenth entry; of those a third shrink, a third keep
// their size and a third grow and move to the end), and in the same run a
// plain copy of msg.arc by crateling-plain-copy, a read/write loop and
// nothing else: the least any program that writes a new archive has to do.
// Both are started through the shell, as a user starts them. Prints the
// medians of a few rounds and their ratio; the bar is 1.5. For comparison,
// cp(1) is timed the same way, and the same loop run inside this process,
// with no program to start. Last, pack's peak memory on tables of one and
// four million entries, each entry with bytes of its own (the most a table
// costs): the growth per entry, whose bar is 64 bytes.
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
constexpr int Rounds = 7;
constexpr double Bar = 1.5;
constexpr std::size_t CopyChunk = std::size_t{1} << 20;
constexpr std::uint32_t SmallTable = 1'000'000;
constexpr std::uint32_t LargeTable = 4'000'000;
constexpr double BytesPerEntryBar = 64;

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

// Copies msg.arc to out/copy.arc with `program` FROM TO, started as pack is.
void CopyBy(const fs::path& folder, const std::string& program) {
    const std::string command = "cd " + Quoted(folder) + " && " + program + " msg.arc out/copy.arc";
    if (std::system(command.c_str()) != 0) throw std::runtime_error(program + " failed");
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

// A game of `count` entries of one byte each, two bytes apart, and one file
// that replaces entry 0 (named "a.mes"); pack's peak resident size in kilobytes.
long PackPeakKilobytes(const fs::path& folder, std::uint32_t count) {
    fs::create_directories(folder / "files");
    fs::create_directories(folder / "out");
    const std::size_t tableEnd = 16 + std::size_t{16} * count;
    crateling_testing::Bytes archive(tableEnd + std::size_t{2} * count, 0x44);
    std::fill(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(tableEnd), std::uint8_t{0});
    crateling_testing::StoreU32(archive, 4, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        crateling_testing::StoreU32(archive, 16 + std::size_t{16} * i, static_cast<std::uint32_t>(tableEnd + 2 * i));
        crateling_testing::StoreU32(archive, 16 + std::size_t{16} * i + 8, 1);
    }
    crateling_bench::WriteBytes(folder / "msg.arc", archive);
    crateling_testing::DirectorySection section{"msg", {{0, "a.mes"}}};
    crateling_bench::WriteBytes(folder / "arc.arc", crateling_testing::Gzip(crateling_testing::BuildDirectory({section})));
    crateling_bench::WriteBytes(folder / "files" / "a.mes", crateling_testing::Bytes(3, 0xA2));
    return bench::PeakKilobytes(PEAK_MEMORY_PATH, {CRATELING_PATH, "pack", "files", "out"}, folder,
                                folder / "pack.log");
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

        std::vector<double> pack, copy, cp, inProcess;
        const auto timed = [&](std::vector<double>& into, const auto& work) {
            RemoveOutputs(root / "out");
            into.push_back(bench::Seconds(work));
        };
        for (int round = 0; round < Rounds; ++round) {
            const auto timePack = [&] {
                timed(pack, [&] {
                    if (RunPack(root, false) != 0) throw std::runtime_error("crateling pack failed");
                });
            };
            const auto timeCopies = [&] {
                timed(copy, [&] { CopyBy(root, Quoted(PLAIN_COPY_PATH)); });
                timed(cp, [&] { CopyBy(root, "cp --reflink=never"); });
                timed(inProcess, [&] { PlainCopy(root / "msg.arc", root / "out" / "copy.arc"); });
            };
            // Alternate the order so that neither side always meets the other's writeback.
            if (round % 2 == 0) {
                timePack();
                timeCopies();
            } else {
                timeCopies();
                timePack();
            }
            std::printf("round %d: pack %.3f s, copy %.3f s, cp %.3f s, copy in process %.3f s\n", round + 1,
                        pack.back(), copy.back(), cp.back(), inProcess.back());
        }
        const double ratio = bench::Median(pack) / bench::Median(copy);
        std::printf("medians of %d: pack %.3f s, copy %.3f s, cp %.3f s, copy in process %.3f s\n", Rounds,
                    bench::Median(pack), bench::Median(copy), bench::Median(cp), bench::Median(inProcess));
        std::printf("ratio to cp: %.2f; to the copy in process (no program started): %.2f\n",
                    bench::Median(pack) / bench::Median(cp), bench::Median(pack) / bench::Median(inProcess));
        std::printf("ratio to the plain copy: %.2f (bar %.1f) %s\n", ratio, Bar, ratio <= Bar ? "PASS" : "FAIL");

        fs::remove_all(root / "out");
        const long small = PackPeakKilobytes(root / "small-table", SmallTable);
        fs::remove_all(root / "small-table");
        const long large = PackPeakKilobytes(root / "large-table", LargeTable);
        fs::remove_all(root / "large-table");
        const double perEntry = static_cast<double>(large - small) * 1024.0 / (LargeTable - SmallTable);
        const double fixed = static_cast<double>(small) / 1024.0 - perEntry * SmallTable / (1024.0 * 1024.0);
        std::printf("pack peak memory: %.1f MB with %u entries, %.1f MB with %u: %.1f bytes an entry plus %.1f MB "
                    "(bar %.0f bytes an entry) %s\n",
                    static_cast<double>(small) / 1024.0, SmallTable, static_cast<double>(large) / 1024.0, LargeTable,
                    perEntry, fixed, BytesPerEntryBar, perEntry <= BytesPerEntryBar ? "PASS" : "FAIL");
        return ratio <= Bar && perEntry <= BytesPerEntryBar ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crateling_pack_bench: %s\n", error.what());
        return 2;
    }
}
