#pragma once
// What the benchmarks share: a generated corpus of message files, the files
// of a folder, and a program run with its standard output sent to a file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/message_generator/message_generator.h"

namespace bench {

// Containers of about 2 MB (many blocks each) and .mes files of about 60 KB,
// as the game's own mix of both, written to `src` until they reach
// `targetBytes`; returns their size in bytes.
std::uint64_t BuildCorpus(const std::filesystem::path& src, std::uint64_t targetBytes,
                          scrivolt::generator::Content mix, bool ansiShift);

// The same mix, exactly `fileCount` files whatever their size.
std::uint64_t BuildCorpusOfFiles(const std::filesystem::path& src, int fileCount, scrivolt::generator::Content mix,
                                 bool ansiShift);

// One container of about `targetBytes` (as many blocks as the generator
// gives it) written to `file`; returns its size in bytes.
std::uint64_t WriteContainer(const std::filesystem::path& file, std::uint64_t targetBytes,
                             scrivolt::generator::Content mix, bool ansiShift);

// The files of `folder`, sorted by name.
std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder);
std::uint64_t TotalSize(const std::vector<std::filesystem::path>& files);
double Megabytes(std::uint64_t bytes);

struct ProgramRun {
    double Seconds = 0;
    int ExitCode = -1;
};

// Runs `arguments` (the program first, searched on PATH) in `workDir` with its
// standard output written to `outputFile`, and times it to its end. The file
// is emptied before the clock starts: freeing what the previous run wrote
// there (90 MB from iconv) would otherwise be charged to this run.
ProgramRun RunTimed(const std::vector<std::string>& arguments, const std::filesystem::path& workDir,
                    const std::filesystem::path& outputFile);

// The same, untimed, through `peakMemory` (the peak-memory program): the
// largest resident size the program reached, in kilobytes. The program must
// exit with `exitCode`.
long PeakKilobytes(const std::filesystem::path& peakMemory, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workDir, const std::filesystem::path& outputFile, int exitCode = 0);

// The median of `values`.
double Median(std::vector<double> values);

// How long `work` takes, in seconds.
template <typename Work>
double Seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
