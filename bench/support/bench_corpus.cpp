/*
 * Produces the input corpora for the benchmarks and runs the programs they measure. Both corpus
 * builders share one generating loop and differ only in the condition that stops it. Timed and
 * memory runs likewise share one spawn step and one wait step; the timed run puts a steady clock
 * around them, while the memory run puts the measuring program in front of the command and reads
 * its figure from a side file. The remaining helpers list, total and summarise what those runs
 * leave behind.
 */
#include "bench/support/bench_corpus.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/output_file.h"

extern char** environ;

namespace bench {

namespace generator = scrivolt::generator;

namespace {

// Files of the mix in `src` until `enough(files, bytes)`; their size in bytes.
template <typename Enough>
std::uint64_t WriteCorpus(const std::filesystem::path& src, generator::Content mix, bool ansiShift, Enough enough) {
    // The generator is reseeded with a constant on each call, so no random state carries over from
    // one corpus to the next.
    generator::Random random(20261217);
    const generator::GeneratorOptions container{ansiShift, 2 * 1024 * 1024, 48, true, mix};
    const generator::GeneratorOptions single{ansiShift, 60 * 1024, 1, true, mix};
    std::uint64_t total = 0;
    // The condition is tested before each file, so a target of 0 writes nothing and a byte target
    // is overshot by at most part of the last file: with files of 2 MB, a 5 MB target stops at 6
    // MB.
    for (int index = 0; !enough(index, total); ++index) {
        char name[32];
        // Three containers, then one .mes file: indices 0 to 2 give message_000.bin to
        // message_002.bin, index 3 gives corpus_003.mes.
        const bool bin = index % 4 != 3;
        std::snprintf(name, sizeof name, bin ? "message_%03d.bin" : "corpus_%03d.mes", index);
        const generator::Bytes file =
            bin ? generator::GenerateBinFile(random, container) : generator::GenerateMesFile(random, single);
        platform::OutputFile output(src / name);
        output.Buffer().Write(file);
        output.Close();
        total += file.size();
    }
    return total;
}

}  // namespace

std::uint64_t BuildCorpus(const std::filesystem::path& src, std::uint64_t targetBytes, generator::Content mix,
                          bool ansiShift) {
    return WriteCorpus(src, mix, ansiShift, [&](int, std::uint64_t total) { return total >= targetBytes; });
}

std::uint64_t BuildCorpusOfFiles(const std::filesystem::path& src, int fileCount, generator::Content mix,
                                 bool ansiShift) {
    return WriteCorpus(src, mix, ansiShift, [&](int files, std::uint64_t) { return files >= fileCount; });
}

std::uint64_t WriteContainer(const std::filesystem::path& file, std::uint64_t targetBytes, generator::Content mix,
                             bool ansiShift) {
    generator::Random random(20261218);
    const generator::GeneratorOptions options{ansiShift, static_cast<std::size_t>(targetBytes), 48, true, mix};
    // The whole container is held in memory before it is written, so memory use grows with
    // targetBytes.
    const generator::Bytes bytes = generator::GenerateBinFile(random, options);
    platform::OutputFile output(file);
    output.Buffer().Write(bytes);
    output.Close();
    return bytes.size();
}

std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    // Directory iteration has no specified order; sorting gives callers the same sequence each
    // time.
    std::sort(files.begin(), files.end());
    return files;
}

std::uint64_t TotalSize(const std::vector<std::filesystem::path>& files) {
    std::uint64_t total = 0;
    for (const auto& file : files) total += std::filesystem::file_size(file);
    return total;
}

double Megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

namespace {

// Starts `arguments` in `workDir` with standard output and error sent to files.
pid_t Start(const std::vector<std::string>& arguments, const std::filesystem::path& workDir,
            const std::filesystem::path& outputFile, const std::filesystem::path& errorFile) {
    // posix_spawnp wants mutable char pointers. They point into these copies, which must therefore
    // stay alive and unresized until the spawn returns.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With an empty errorFile the child keeps the caller's standard error.
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so relative output paths are opened against the
    // caller's directory; moving this ahead of the opens would resolve them in workDir.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno.
    if (failed != 0) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(failed));
    return child;
}

int Wait(pid_t child, const std::string& name) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) throw std::runtime_error("lost " + name);
    // A child ended by a signal yields -1, which no normal exit status (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramRun RunTimed(const std::vector<std::string>& arguments, const std::filesystem::path& workDir,
                    const std::filesystem::path& outputFile) {
    // O_TRUNC in Start would empty the file too, but inside the timed span.
    if (std::filesystem::exists(outputFile)) std::filesystem::resize_file(outputFile, 0);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = Start(arguments, workDir, outputFile, {});
    ProgramRun run;
    run.ExitCode = Wait(child, arguments[0]);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

long PeakKilobytes(const std::filesystem::path& peakMemory, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workDir, const std::filesystem::path& outputFile, int exitCode) {
    std::vector<std::string> wrapped{peakMemory.string()};
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    // The figure arrives on standard error, which the measured program shares, so it must come
    // first there to be parsed. For out.txt the report is out.txt.peak.
    const std::filesystem::path report = outputFile.string() + ".peak";
    if (Wait(Start(wrapped, workDir, outputFile, report), arguments[0]) != exitCode)
        throw std::runtime_error(arguments[0] + " failed");
    std::FILE* file = std::fopen(report.c_str(), "r");
    long kilobytes = -1;
    // Failure is only marked here, so that the report is closed and removed before the throw.
    if (file == nullptr || std::fscanf(file, "%ld", &kilobytes) != 1) kilobytes = -1;
    if (file != nullptr) std::fclose(file);
    std::filesystem::remove(report);
    if (kilobytes < 0) throw std::runtime_error("no peak memory for " + arguments[0]);
    return kilobytes;
}

// Takes a copy because it sorts. {3, 1, 2} gives 2, {4, 1, 3, 2} gives 2.5, and an empty list
// gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench
