// scrivolt-bench [--megabytes N] [--runs N] [--mix prose|coverage]: builds a
// generated corpus of message files (50 MB by default) in a temporary
// workspace and, in the same run, times the decompile batch against iconv converting the scripts it wrote
// from Windows-1251 to UTF-8, then the compile batch against iconv over the
// same scripts, and the in-memory round-trip check of the whole corpus.
// Each figure is the best of a few runs. The bar for both ratios is 1.0.
// Last, the lint of the decompiled workspace against the check, in process;
// its bar is judged end to end, as a user runs both, by scrivolt-cli-bench.
// The corpus is prose by default (mostly words, as a game's text); "coverage"
// takes the test mix, where tags make up most of a script.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/bench_corpus.h"
#include "run_control/batch_host.h"
#include "compiler/compile_batch.h"
#include "compiler/round_trip_check.h"
#include "decompiler/decompile_batch.h"
#include "lint/workspace_lint.h"
#include "platform/output_file.h"
#include "tests/support/workspace.h"
#include "tools/message_generator/message_generator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace generator = scrivolt::generator;

constexpr double Bar = 1.0;
// The ANSI shift is on, as for a Russian translation: the scripts then hold no
// byte that Windows-1251 leaves undefined, so iconv converts them to the end.
constexpr bool AnsiShift = true;

// A host that shows nothing and never cancels.
class SilentHost final : public scrivolt::BatchHost {
public:
    void AppendLine(std::string_view) override {}
    void ProcessMessages() override {}
    bool AnsiShift() const override { return ::AnsiShift; }
    scrivolt::RunState& Run() override { return run_; }

private:
    scrivolt::RunState run_;
};

class CountingReport final : public platform::LogSink {
public:
    void AppendLine(std::string_view) override { ++Lines; }
    std::size_t Lines = 0;
};

void WriteFile(const fs::path& path, const generator::Bytes& bytes) {
    platform::OutputFile output(path);
    output.Buffer().Write(bytes);
    output.Close();
}

generator::Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return generator::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One iconv process over all scripts, its output to /dev/null.
void RunIconv(const std::vector<fs::path>& scripts) {
    std::vector<std::string> arguments = {"iconv", "-f", "CP1251", "-t", "UTF-8"};
    for (const auto& script : scripts) arguments.push_back(script.string());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, "iconv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error(std::string("cannot start iconv: ") + std::strerror(failed));
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("iconv failed on the scripts");
}

template <typename Work>
double BestSeconds(int runs, Work&& work) {
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (run == 0 || seconds < best) best = seconds;
    }
    return best;
}


bool PrintRatio(const char* work, double seconds, double iconvSeconds) {
    const double ratio = seconds / iconvSeconds;
    std::printf("%-10s %8.3f s   iconv %8.3f s   ratio %.2f  (bar %.1f: %s)\n", work, seconds, iconvSeconds, ratio,
                Bar, ratio <= Bar ? "met" : "MISSED");
    return ratio <= Bar;
}

struct Settings {
    std::uint64_t Megabytes = 50;
    int Runs = 3;
    generator::Content Mix = generator::Content::Prose;
};

Settings ParseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (i + 1 < argc && argument == "--megabytes") settings.Megabytes = std::strtoull(argv[++i], nullptr, 10);
        else if (i + 1 < argc && argument == "--runs") settings.Runs = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && argument == "--mix" && std::string_view(argv[i + 1]) == "prose" && ++i) settings.Mix = generator::Content::Prose;
        else if (i + 1 < argc && argument == "--mix" && std::string_view(argv[i + 1]) == "coverage" && ++i) settings.Mix = generator::Content::Coverage;
        else throw std::invalid_argument("usage: scrivolt-bench [--megabytes N] [--runs N] [--mix prose|coverage]");
    }
    return settings;
}

int Run(const Settings& settings) {
    const testing_support::Workspace workspace;  // removed however the program ends
    const fs::path& root = workspace.Root();
    const std::uint64_t corpus = bench::BuildCorpus(root / "src", settings.Megabytes * 1024 * 1024, settings.Mix, AnsiShift);
    const std::vector<fs::path> inputs = bench::FilesOf(root / "src");
    std::printf("corpus     %zu files, %.1f MB of %s, in %s\n", inputs.size(), bench::Megabytes(corpus),
                settings.Mix == generator::Content::Prose ? "prose" : "test coverage mix", root.c_str());

    SilentHost host;
    const double decompile = BestSeconds(settings.Runs, [&] { scrivolt::RunDecompileBatch(host, root); });
    const std::vector<fs::path> scripts = bench::FilesOf(root / "txt");
    std::printf("scripts    %zu files, %.1f MB\n", scripts.size(), bench::Megabytes(bench::TotalSize(scripts)));
    const double iconvAfterDecompile = BestSeconds(settings.Runs, [&] { RunIconv(scripts); });
    bool met = PrintRatio("decompile", decompile, iconvAfterDecompile);

    const double compile = BestSeconds(settings.Runs, [&] { scrivolt::RunCompileBatch(host, root); });
    const double iconvAfterCompile = BestSeconds(settings.Runs, [&] { RunIconv(scripts); });
    met = PrintRatio("compile", compile, iconvAfterCompile) && met;

    std::size_t sameAsSource = 0;
    for (const auto& input : inputs) sameAsSource += ReadFile(input) == ReadFile(root / "dst" / input.filename());
    std::printf("compiled   %zu of %zu files identical to their source\n", sameAsSource, inputs.size());

    CountingReport report;
    scrivolt::RoundTripSummary summary;
    const double check =
        BestSeconds(settings.Runs, [&] { summary = scrivolt::RunRoundTripCheck(root, AnsiShift, report); });
    std::printf("check      %8.3f s   %zu of %zu files identical\n", check, summary.Identical, summary.Files);

    // The scripts as the decompile wrote them, then as a translation leaves
    // them: every message with Cyrillic text changed ("о" to "а"), so that
    // each is compared, compiled and decompiled again. Neither has a finding.
    scrivolt::lint::LintOptions options;
    options.AnsiShift = AnsiShift;
    bool lintClean = true;
    for (const char* workspaceState : {"untouched", "translated"}) {
        if (std::string_view(workspaceState) == "translated") {
            for (const auto& script : scripts) {
                generator::Bytes text = ReadFile(script);
                std::replace(text.begin(), text.end(), std::uint8_t{0xEE}, std::uint8_t{0xE0});
                WriteFile(script, text);
            }
        }
        scrivolt::lint::WorkspaceLint lint;
        const double linted = BestSeconds(settings.Runs, [&] { lint = scrivolt::lint::LintWorkspace(root, {}, options); });
        const double lintRatio = linted / check;
        const std::size_t findings = lint.Errors() + lint.Warnings();
        lintClean = lintClean && findings == 0;
        std::printf("lint       %8.3f s   check %8.3f s   ratio %.2f, %s, %zu of %zu messages changed, "
                    "%zu findings\n",
                    linted, check, lintRatio, workspaceState,
                    lint.DifferingMessages(), lint.OriginalMessages(), findings);
    }
    return met && lintClean && summary.AllIdentical() && sameAsSource == inputs.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(ParseArguments(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "scrivolt-bench: %s\n", error.what());
        return 2;
    }
}
