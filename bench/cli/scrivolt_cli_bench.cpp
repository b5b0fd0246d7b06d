// scrivolt-cli-bench [--megabytes N] [--runs N] [--mix prose|coverage|both] [--mistakes-only]:
// times scrivolt-cli end to end as a translator runs it, against iconv -c
// converting the same scripts from Windows-1251 to UTF-8, in the same run.
// Each command runs as its own process in a generated workspace (50 MB of
// message files by default) whose txt/ and dst/ already hold the previous
// run's outputs, with its log written to a file as a user would redirect it.
// Figures are medians of the runs (7 by default), taken in turns with iconv's.
// Both the one-by-one batch (-j 1) and the default number of jobs are timed,
// and the compile's peak memory is set against its largest script; these
// time the compile itself (--force), without the lint in front of it. Last,
// lint is timed against check in the same way, and the compile as a user
// runs it (each script linted first) against lint and compile --force run
// one after the other, on the scripts as the decompile wrote them and as a
// translation leaves them; and lint, on one large container's script (a
// fifth of the corpus), with a mistake all through it. Check's peak memory at
// one job is set against the largest script on such a container and on the
// mixes, and check is timed on a container with a damaged block table.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/support/bench_corpus.h"
#include "platform/processor_count.h"
#include "tests/support/workspace.h"

namespace {

namespace fs = std::filesystem;
namespace generator = scrivolt::generator;

// The ANSI shift is on, as for a Russian translation: the scripts then hold no
// byte that Windows-1251 leaves undefined, so iconv converts them to the end.
constexpr bool AnsiShift = true;

struct Settings {
    std::uint64_t Megabytes = 50;
    int Runs = 7;
    std::vector<generator::Content> Mixes{generator::Content::Prose, generator::Content::Coverage};
    bool MistakesOnly = false;  // the large script with a mistake all through it, without the mixes
    std::string Cli = SCRIVOLT_CLI_PATH;
};

Settings ParseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::string_view value = i + 1 < argc ? argv[i + 1] : "";
        if (argument == "--megabytes" && !value.empty()) settings.Megabytes = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--runs" && !value.empty()) settings.Runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--mix" && value == "prose" && ++i) settings.Mixes = {generator::Content::Prose};
        else if (argument == "--mix" && value == "coverage" && ++i) settings.Mixes = {generator::Content::Coverage};
        else if (argument == "--mix" && value == "both" && ++i) {}
        else if (argument == "--mistakes-only") settings.MistakesOnly = true;
        else throw std::invalid_argument(
            "usage: scrivolt-cli-bench [--megabytes N] [--runs N] [--mix prose|coverage|both] [--mistakes-only]");
    }
    return settings;
}

struct Timing {
    double Program = 0;
    double Baseline = 0;
    double Ratio() const { return Program / Baseline; }
};

// The command, then the baseline, in turns; the baseline must exit with 0,
// the command with `commandExit` (a lint that finds errors exits with 1).
Timing TimeInTurns(const Settings& settings, const std::vector<std::string>& command,
                   const std::vector<std::string>& baseline, const fs::path& root, int commandExit = 0) {
    std::vector<double> program;
    std::vector<double> base;
    for (int run = 0; run < settings.Runs; ++run) {
        for (auto* arguments : {&command, &baseline}) {
            const bench::ProgramRun ran = bench::RunTimed(*arguments, root, root / "log.txt");
            if (ran.ExitCode != (arguments == &command ? commandExit : 0)) {
                throw std::runtime_error((*arguments)[0] + " " + (*arguments)[1] + " exited with " +
                                         std::to_string(ran.ExitCode));
            }
            (arguments == &command ? program : base).push_back(ran.Seconds);
        }
    }
    return {bench::Median(program), bench::Median(base)};
}

// The command, then iconv over the scripts it reads or writes, in turns.
Timing TimeAgainstIconv(const Settings& settings, const std::vector<std::string>& command, const fs::path& root) {
    std::vector<std::string> iconv = {"iconv", "-c", "-f", "CP1251", "-t", "UTF-8"};
    for (const fs::path& script : bench::FilesOf(root / "txt"))
        if (script.extension() == ".txt") iconv.push_back(script.string());
    return TimeInTurns(settings, command, iconv, root);
}

bool Report(const char* work, const char* jobs, const Timing& timing, double bar, const char* baseline = "iconv") {
    const bool met = bar <= 0 || timing.Ratio() <= bar;
    std::printf("%-12s %-8s %7.3f s   %-5s %7.3f s   ratio %.2f", work, jobs, timing.Program, baseline,
                timing.Baseline, timing.Ratio());
    if (bar > 0) std::printf("  (bar %.1f: %s)", bar, met ? "met" : "MISSED");
    std::printf("\n");
    return met;
}

// Every "о" of the scripts made "а", as a translation leaves them: every
// message with Cyrillic text then differs from its original, and lint
// compares, measures and compiles each one.
void Translate(const testing_support::Workspace& workspace) {
    for (const fs::path& script : bench::FilesOf(workspace.Root() / "txt")) {
        const std::string relative = "txt/" + testing_support::GenericUtf8(script.filename());
        std::string text = workspace.ReadText(relative);
        std::replace(text.begin(), text.end(), '\xEE', '\xE0');
        workspace.WriteText(relative, text);
    }
}

// The compile as a user runs it, each script linted first, against lint and
// compile --force run one after the other, all with the same jobs, in turns:
// at most one and a half times their sum.
bool GateAgainstLintAndForce(const Settings& settings, const fs::path& root, bool translated, bool oneJob) {
    constexpr double GateBar = 1.5;
    const auto command = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), settings.Cli);
        arguments.emplace_back("--ansi");
        if (oneJob) arguments.insert(arguments.end(), {"-j", "1"});
        return arguments;
    };
    const std::vector<std::string> gated = command({"compile"});
    const std::vector<std::vector<std::string>> parts = {command({"lint"}), command({"compile", "--force"})};
    std::vector<double> program;
    std::vector<double> base;
    const auto run = [&](const std::vector<std::string>& arguments) {
        const bench::ProgramRun ran = bench::RunTimed(arguments, root, root / "log.txt");
        if (ran.ExitCode != 0) throw std::runtime_error(arguments[1] + " exited with " + std::to_string(ran.ExitCode));
        return ran.Seconds;
    };
    for (int i = 0; i < settings.Runs; ++i) {
        program.push_back(run(gated));
        base.push_back(run(parts[0]) + run(parts[1]));
    }
    return Report(translated ? "compile (tr)" : "compile", oneJob ? "-j 1" : "default",
                  {bench::Median(program), bench::Median(base)}, GateBar, "l+f");
}

// Lint against check, each with the same jobs: at most three times the cost.
bool LintAgainstCheck(const Settings& settings, const testing_support::Workspace& workspace) {
    const fs::path& root = workspace.Root();
    constexpr double LintBar = 3.0;
    bool met = true;
    for (const bool translated : {false, true}) {
        if (translated) Translate(workspace);
        for (const bool oneJob : {true, false}) {
            std::vector<std::string> lint = {settings.Cli, "lint", "--ansi"};
            std::vector<std::string> check = {settings.Cli, "check", "--ansi"};
            if (oneJob) {
                lint.insert(lint.end(), {"-j", "1"});
                check.insert(check.end(), {"-j", "1"});
            }
            const Timing timing = TimeInTurns(settings, lint, check, root);
            met = Report(translated ? "lint (tr)" : "lint", oneJob ? "-j 1" : "default", timing, LintBar, "check") &&
                  met;
            met = GateAgainstLintAndForce(settings, root, translated, oneJob) && met;
        }
    }
    return met;
}

// A script's peak memory above the idle program, against the script's size.
bool ReportMemory(const char* work, long peak, long idle, std::uint64_t scriptBytes, double bar) {
    const double scriptKilobytes = static_cast<double>(scriptBytes) / 1024.0;
    const double used = static_cast<double>(peak - idle);
    const bool met = used <= bar * scriptKilobytes;
    std::printf("memory     %s peak %.1f MB, %.1f MB above the idle program: %.2f x the script (bar %.1f: %s)\n", work,
                static_cast<double>(peak) / 1024.0, used / 1024.0, used / scriptKilobytes, bar, met ? "met" : "MISSED");
    return met;
}

// One large container's script with a mistake all through it: linted with
// the other ANSI setting (either way), and with every Cyrillic letter typed
// as "ё", which the game lacks under the shift. Time against check on the
// same workspace with the script's own setting, and peak memory against the
// script.
bool LintMistakes(const Settings& settings) {
    constexpr double TimeBar = 3.0;
    constexpr double MemoryBar = 4.0;
    const testing_support::Workspace workspace;
    const fs::path& root = workspace.Root();
    bench::WriteContainer(root / "src" / "message_000.bin", settings.Megabytes * 1024 * 1024 / 5,
                          generator::Content::Prose, AnsiShift);
    const fs::path script = root / "txt" / "message_000.bin.txt";
    const long idle = bench::PeakKilobytes(PEAK_MEMORY_PATH, {settings.Cli, "--help"}, root, root / "log.txt");
    bool met = true;
    // Lint, with the arguments given, against check with the setting the script was made with.
    const auto measure = [&](const char* work, std::vector<std::string> lint, bool madeWithAnsi) {
        std::vector<std::string> check = {settings.Cli, "check", "-j", "1"};
        check.push_back(madeWithAnsi ? "--ansi" : "--no-ansi");
        lint.insert(lint.begin(), {settings.Cli, "lint", "-j", "1"});
        const std::uint64_t scriptBytes = fs::file_size(script);
        met = Report(work, "-j 1", TimeInTurns(settings, lint, check, root, 1), TimeBar, "check") && met;
        met = ReportMemory(work, bench::PeakKilobytes(PEAK_MEMORY_PATH, lint, root, root / "log.txt", 1), idle,
                           scriptBytes, MemoryBar) && met;
    };
    const auto decompile = [&](bool ansi) {
        std::vector<std::string> arguments = {settings.Cli, "decompile"};
        arguments.push_back(ansi ? "--ansi" : "--no-ansi");
        if (bench::RunTimed(arguments, root, root / "log.txt").ExitCode != 0)
            throw std::runtime_error("the decompile of the large container failed");
    };
    decompile(false);
    std::printf("\nlint with a mistake all through one script of %.1f MB\n", bench::Megabytes(fs::file_size(script)));
    measure("lint --ansi, made without", {"--ansi"}, false);
    decompile(true);
    measure("lint --no-ansi, made with --ansi", {"--no-ansi"}, true);
    std::string text = workspace.ReadText("txt/message_000.bin.txt");
    std::size_t letters = 0;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0xC0) continue;
        c = '\xB8';
        ++letters;
    }
    workspace.WriteText("txt/message_000.bin.txt", text);
    std::printf("%.1f MB of the script typed as \"ё\"\n", bench::Megabytes(letters));
    measure("lint --ansi, ё", {"--ansi"}, true);
    // Mistakes piled into one message of the script as decompiled: millions
    // of one unknown tag, and one JAP run of millions of letters that the
    // compile does not give back.
    decompile(true);
    const std::string asDecompiled = workspace.ReadText("txt/message_000.bin.txt");
    const std::size_t body = asDecompiled.find("\r\n", asDecompiled.find("{STR}"));
    if (body == std::string::npos) throw std::runtime_error("the large container's script holds no string");
    const auto piled = [&](const char* work, const std::string& inserted) {
        std::string piledUp = asDecompiled;
        piledUp.insert(body + 2, inserted);
        workspace.WriteText("txt/message_000.bin.txt", piledUp);
        std::printf("%s (%.1f MB)\n", work, bench::Megabytes(inserted.size()));
        measure(work, {"--ansi"}, true);
    };
    std::string unknownTags;
    unknownTags.reserve(16u << 20);
    while (unknownTags.size() < (16u << 20)) unknownTags += "{ZZ}";
    piled("lint --ansi, {ZZ} 4 Mi times in one message", unknownTags);
    piled("lint --ansi, one JAP run of 8 Mi letters", "{JAP}" + std::string(8u << 20, 'A') + "{/JAP}");
    return met;
}

// Check at one job: its peak memory above the idle program against the
// largest script, on one large container (a fifth of the corpus) and on each
// mix. The script is held whole for the compile; the original and the
// compiled file need not be.
bool CheckMemory(const Settings& settings) {
    constexpr double MemoryBar = 4.0;
    bool met = true;
    const auto measure = [&](const std::string& work, const fs::path& root) {
        if (bench::RunTimed({settings.Cli, "decompile", "--ansi"}, root, root / "log.txt").ExitCode != 0)
            throw std::runtime_error("the decompile before the check failed");
        std::uint64_t largestScript = 0;
        for (const fs::path& script : bench::FilesOf(root / "txt"))
            largestScript = std::max<std::uint64_t>(largestScript, fs::file_size(script));
        const long idle = bench::PeakKilobytes(PEAK_MEMORY_PATH, {settings.Cli, "--help"}, root, root / "log.txt");
        const long peak =
            bench::PeakKilobytes(PEAK_MEMORY_PATH, {settings.Cli, "check", "--ansi", "-j", "1"}, root, root / "log.txt");
        std::printf("\n%s: largest script %.1f MB\n", work.c_str(), bench::Megabytes(largestScript));
        met = ReportMemory(("check -j 1, " + work).c_str(), peak, idle, largestScript, MemoryBar) && met;
    };
    {
        const testing_support::Workspace workspace;
        bench::WriteContainer(workspace.Root() / "src" / "message_000.bin", settings.Megabytes * 1024 * 1024 / 5,
                              generator::Content::Prose, AnsiShift);
        measure("one large container", workspace.Root());
    }
    for (const generator::Content mix : settings.Mixes) {
        const testing_support::Workspace workspace;
        bench::BuildCorpus(workspace.Root() / "src", settings.Megabytes * 1024 * 1024, mix, AnsiShift);
        measure(mix == generator::Content::Coverage ? "coverage mix" : "prose", workspace.Root());
    }
    return met;
}

// Check at one job on a container whose block-1 table entry is damaged
// (seed 2000, coverage, 700 KB, 48 blocks, byte 9 changed), against check on
// the same container sound, in turns. The damaged table gives the block tens
// of thousands of messages that read far into the file, and a script of
// about 1.7 GB: the figure follows that script, not the file.
void CheckDamagedContainer(const Settings& settings) {
    generator::Random random(2000);
    const generator::GeneratorOptions options{false, 700 * 1024, 48, true, generator::Content::Coverage};
    generator::Bytes file = generator::GenerateBinFile(random, options);
    const testing_support::Workspace sound;
    sound.WriteFile("src/message_000.bin", file);
    file[9] ^= 0x21;
    const testing_support::Workspace damaged;
    damaged.WriteFile("src/message_000.bin", file);
    const std::vector<std::string> check = {settings.Cli, "check", "--no-ansi", "-j", "1"};
    std::vector<double> program;
    std::vector<double> base;
    for (int run = 0; run < settings.Runs; ++run) {
        for (const auto* workspace : {&damaged, &sound}) {
            const fs::path& root = workspace->Root();
            const bench::ProgramRun ran = bench::RunTimed(check, root, root / "log.txt");
            // The damaged container does not come back: check exits with 1.
            if (ran.ExitCode != (workspace == &damaged ? 1 : 0))
                throw std::runtime_error("check exited with " + std::to_string(ran.ExitCode));
            (workspace == &damaged ? program : base).push_back(ran.Seconds);
        }
    }
    std::printf("\ncheck on a container of %zu bytes with a damaged block table\n", file.size());
    Report("check (dmg)", "-j 1", {bench::Median(program), bench::Median(base)}, 0, "sound");
}

bool RunMix(const Settings& settings, generator::Content mix) {
    const bool coverage = mix == generator::Content::Coverage;
    const testing_support::Workspace workspace;
    const fs::path& root = workspace.Root();
    const std::uint64_t corpus = bench::BuildCorpus(root / "src", settings.Megabytes * 1024 * 1024, mix, AnsiShift);
    // The compile's own figures are those of the compile without the lint.
    const auto base = [&](const char* command) {
        std::vector<std::string> arguments{settings.Cli, command, "--ansi"};
        if (std::string_view(command) == "compile") arguments.emplace_back("--force");
        return arguments;
    };
    // The previous run's scripts and files are in place, as on a translator's disk.
    for (const char* command : {"decompile", "compile"})
        if (bench::RunTimed(base(command), root, root / "log.txt").ExitCode != 0)
            throw std::runtime_error(std::string("the first ") + command + " failed");
    const std::vector<fs::path> scripts = bench::FilesOf(root / "txt");
    std::uint64_t largestScript = 0;
    for (const fs::path& script : scripts) largestScript = std::max<std::uint64_t>(largestScript, fs::file_size(script));
    std::printf("\n%s: %.1f MB of message files, %.1f MB of scripts (largest %.1f MB)\n",
                coverage ? "coverage mix" : "prose", bench::Megabytes(corpus),
                bench::Megabytes(bench::TotalSize(scripts)), bench::Megabytes(largestScript));

    bool met = true;
    for (const bool oneJob : {true, false}) {
        const char* jobs = oneJob ? "-j 1" : "default";
        // The bars: one job, prose 0.5 and coverage 1.0; all the cores, coverage 0.5.
        const double bar = oneJob ? (coverage ? 1.0 : 0.5) : (coverage ? 0.5 : 0.0);
        for (const char* command : {"decompile", "compile"}) {
            std::vector<std::string> arguments = base(command);
            if (oneJob) arguments.insert(arguments.end(), {"-j", "1"});
            const Timing timing = TimeAgainstIconv(settings, arguments, root);
            met = Report(command, jobs, timing, bar) && met;
        }
    }
    // The compile's peak against the program's own size with no script in memory.
    const long idle = bench::PeakKilobytes(PEAK_MEMORY_PATH, {settings.Cli, "--help"}, root, root / "log.txt");
    std::vector<std::string> compile = base("compile");
    compile.insert(compile.end(), {"-j", "1"});
    const long peak = bench::PeakKilobytes(PEAK_MEMORY_PATH, compile, root, root / "log.txt");
    const double scriptKilobytes = static_cast<double>(largestScript) / 1024.0;
    const double used = static_cast<double>(peak - idle);
    const bool memoryMet = used <= 2 * scriptKilobytes;
    std::printf("memory     compile -j 1 peak %.1f MB, %.1f MB above the idle program: %.2f x the largest script "
                "(bar 2.0: %s)\n",
                static_cast<double>(peak) / 1024.0, used / 1024.0, used / scriptKilobytes, memoryMet ? "met" : "MISSED");
    return LintAgainstCheck(settings, workspace) && met && memoryMet;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Settings settings = ParseArguments(argc, argv);
        std::printf("scrivolt-cli end to end, median of %d runs, %u cores\n", settings.Runs,
                    platform::UsableProcessorCount());
        bool met = true;
        if (!settings.MistakesOnly)
            for (const generator::Content mix : settings.Mixes) met = RunMix(settings, mix) && met;
        met = CheckMemory(settings) && met;
        if (!settings.MistakesOnly) CheckDamagedContainer(settings);
        met = LintMistakes(settings) && met;
        return met ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "scrivolt-cli-bench: %s\n", error.what());
        return 2;
    }
}
