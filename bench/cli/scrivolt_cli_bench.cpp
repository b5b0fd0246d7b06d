// scrivolt-cli-bench [--megabytes N] [--runs N] [--mix prose|coverage|both] [--mistakes-only]
// [--large-megabytes N]:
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
// fifth of the corpus), with a mistake all through it; and the lint's memory
// on the script of a container of 200 MB (--large-megabytes). Check's peak
// memory at one job is set against the largest script on such a container and
// on the mixes, and check is timed on a container with a damaged block table.
// Last, the peak memory of compile, check and lint at the default jobs on
// equal large containers (--jobs-memory-only: that alone).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bench/support/bench_corpus.h"
#include "platform/processor_count.h"
#include "run_control/memory_budget.h"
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
    bool JobsMemoryOnly = false;  // the default jobs' peak memory on large containers, and nothing else
    std::uint64_t LargeMegabytes = 200;  // the container whose lint's memory is set against its script; 0 for none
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
        else if (argument == "--jobs-memory-only") settings.JobsMemoryOnly = true;
        else if (argument == "--large-megabytes" && !value.empty())
            settings.LargeMegabytes = std::strtoull(argv[++i], nullptr, 10);
        else throw std::invalid_argument("usage: scrivolt-cli-bench [--megabytes N] [--runs N] [--mix prose|coverage|both] "
                                         "[--mistakes-only] [--large-megabytes N] [--jobs-memory-only]");
    }
    return settings;
}

struct Timing {
    double Program = 0;
    double Baseline = 0;
    double Ratio() const { return Program / Baseline; }
};

// The command in `root`, then the baseline in `baselineRoot`, in turns; the
// baseline must exit with 0, the command with `commandExit` (a lint that
// finds errors exits with 1).
Timing TimeInTurns(const Settings& settings, const std::vector<std::string>& command, const fs::path& root,
                   int commandExit, const std::vector<std::string>& baseline, const fs::path& baselineRoot) {
    std::vector<double> program;
    std::vector<double> base;
    for (int run = 0; run < settings.Runs; ++run) {
        for (auto* arguments : {&command, &baseline}) {
            const fs::path& where = arguments == &command ? root : baselineRoot;
            const bench::ProgramRun ran = bench::RunTimed(*arguments, where, where / "log.txt");
            if (ran.ExitCode != (arguments == &command ? commandExit : 0)) {
                throw std::runtime_error((*arguments)[0] + " " + (*arguments)[1] + " exited with " +
                                         std::to_string(ran.ExitCode));
            }
            (arguments == &command ? program : base).push_back(ran.Seconds);
        }
    }
    return {bench::Median(program), bench::Median(base)};
}

// The same in one folder.
Timing TimeInTurns(const Settings& settings, const std::vector<std::string>& command,
                   const std::vector<std::string>& baseline, const fs::path& root, int commandExit = 0) {
    return TimeInTurns(settings, command, root, commandExit, baseline, root);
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
// as "ё", which the game lacks under the shift; then millions of one mistake
// piled into one message. Peak memory against the script. Time against the
// lint of the same container's script as decompiled and translated without
// a mistake (every "о" made "а"), per megabyte of script: check reads only
// src, and the lint of the script as decompiled only compares it with the
// original, so neither shows what the checks cost; a clean translation is
// checked in full, and the piled-up scripts are five times its size.
bool LintMistakes(const Settings& settings) {
    constexpr double TimeBar = 3.0;
    constexpr double MemoryBar = 4.0;
    const testing_support::Workspace workspace;
    const fs::path& root = workspace.Root();
    bench::WriteContainer(root / "src" / "message_000.bin", settings.Megabytes * 1024 * 1024 / 5,
                          generator::Content::Prose, AnsiShift);
    const fs::path script = root / "txt" / "message_000.bin.txt";
    const long idle = bench::PeakKilobytes(PEAK_MEMORY_PATH, {settings.Cli, "--help"}, root, root / "log.txt");
    // The baseline's folder: the same original, its script translated.
    const testing_support::Workspace clean;
    fs::copy_file(root / "src" / "message_000.bin", clean.Root() / "src" / "message_000.bin");
    const std::vector<std::string> cleanLint = {settings.Cli, "lint", "-j", "1", "--ansi"};
    if (bench::RunTimed({settings.Cli, "decompile", "--ansi"}, clean.Root(), clean.Root() / "log.txt").ExitCode != 0)
        throw std::runtime_error("the decompile of the large container failed");
    Translate(clean);
    const std::uint64_t cleanBytes = fs::file_size(clean.Root() / "txt" / "message_000.bin.txt");
    bool met = true;
    // Lint, with the arguments given, against the clean lint, per byte of script.
    const auto measure = [&](const char* work, std::vector<std::string> lint) {
        lint.insert(lint.begin(), {settings.Cli, "lint", "-j", "1"});
        const std::uint64_t scriptBytes = fs::file_size(script);
        Timing timing = TimeInTurns(settings, lint, root, 1, cleanLint, clean.Root());
        timing.Baseline *= static_cast<double>(scriptBytes) / static_cast<double>(cleanBytes);
        met = Report(work, "-j 1", timing, TimeBar, "clean") && met;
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
    std::printf("\nlint with a mistake all through one script of %.1f MB (clean: the lint of it translated, "
                "in proportion to the script linted)\n",
                bench::Megabytes(fs::file_size(script)));
    measure("lint --ansi, made without", {"--ansi"});
    decompile(true);
    measure("lint --no-ansi, made with --ansi", {"--no-ansi"});
    std::string text = workspace.ReadText("txt/message_000.bin.txt");
    std::size_t letters = 0;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0xC0) continue;
        c = '\xB8';
        ++letters;
    }
    workspace.WriteText("txt/message_000.bin.txt", text);
    std::printf("%.1f MB of the script typed as \"ё\"\n", bench::Megabytes(letters));
    measure("lint --ansi, ё", {"--ansi"});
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
        measure(work, {"--ansi"});
    };
    std::string unknownTags;
    unknownTags.reserve(16u << 20);
    while (unknownTags.size() < (16u << 20)) unknownTags += "{ZZ}";
    piled("lint --ansi, {ZZ} 4 Mi times in one message", unknownTags);
    piled("lint --ansi, one JAP run of 8 Mi letters", "{JAP}" + std::string(8u << 20, 'A') + "{/JAP}");
    return met;
}

// The lint's peak memory at -j 1 on one large container's script, as
// decompiled and translated (every "о" made "а"), against the script.
bool LintLarge(const Settings& settings) {
    constexpr double MemoryBar = 4.0;
    const testing_support::Workspace workspace;
    const fs::path& root = workspace.Root();
    bench::WriteContainer(root / "src" / "message_000.bin", settings.LargeMegabytes * 1024 * 1024,
                          generator::Content::Prose, AnsiShift);
    if (bench::RunTimed({settings.Cli, "decompile", "--ansi"}, root, root / "log.txt").ExitCode != 0)
        throw std::runtime_error("the decompile of the large container failed");
    const std::uint64_t scriptBytes = fs::file_size(root / "txt" / "message_000.bin.txt");
    std::printf("\nlint of one container's script of %.1f MB\n", bench::Megabytes(scriptBytes));
    const long idle = bench::PeakKilobytes(PEAK_MEMORY_PATH, {settings.Cli, "--help"}, root, root / "log.txt");
    const std::vector<std::string> lint = {settings.Cli, "lint", "--ansi", "-j", "1"};
    bool met = ReportMemory("lint -j 1, as decompiled", bench::PeakKilobytes(PEAK_MEMORY_PATH, lint, root, root / "log.txt"),
                            idle, scriptBytes, MemoryBar);
    Translate(workspace);
    return ReportMemory("lint -j 1, translated", bench::PeakKilobytes(PEAK_MEMORY_PATH, lint, root, root / "log.txt"),
                        idle, scriptBytes, MemoryBar) && met;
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

// Eight equal containers of half the corpus's size each: compile (with the
// lint in front and --force), check and lint at the default jobs, each one's
// peak memory above the idle program against the largest script, which may
// be at most 4 times the script plus the memory budget's fixed amount per job.
bool DefaultJobsMemory(const Settings& settings) {
    constexpr double Bar = 4.0;
    constexpr double PerJobMegabytes = static_cast<double>(scrivolt::MemoryBudget::PerJobBytes) / (1024 * 1024);
    constexpr int Containers = 8;
    const testing_support::Workspace workspace;
    const fs::path& root = workspace.Root();
    const fs::path first = root / "src" / "message_000.bin";
    bench::WriteContainer(first, settings.Megabytes * 1024 * 1024 / 2, generator::Content::Prose, AnsiShift);
    for (int k = 1; k < Containers; ++k)
        fs::copy_file(first, root / "src" / ("message_00" + std::to_string(k) + ".bin"));
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), settings.Cli);
        arguments.emplace_back("--ansi");
        return arguments;
    };
    for (const char* command : {"decompile", "compile"})
        if (bench::RunTimed(run({command}), root, root / "log.txt").ExitCode != 0)
            throw std::runtime_error(std::string("the first ") + command + " of the large containers failed");
    std::uint64_t largestScript = 0;
    for (const fs::path& script : bench::FilesOf(root / "txt"))
        largestScript = std::max<std::uint64_t>(largestScript, fs::file_size(script));
    const unsigned jobs = platform::UsableProcessorCount();
    const double bar = Bar + jobs * PerJobMegabytes * 1024 * 1024 / static_cast<double>(largestScript);
    std::printf("\n%d equal containers of %.1f MB, scripts of %.1f MB, default jobs (%u); bar %.1f x the script "
                "+ %.0f MB a job = %.2f x\n",
                Containers, bench::Megabytes(fs::file_size(first)), bench::Megabytes(largestScript), jobs, Bar,
                PerJobMegabytes, bar);
    const long idle = bench::PeakKilobytes(PEAK_MEMORY_PATH, {settings.Cli, "--help"}, root, root / "log.txt");
    bool met = true;
    for (const auto& [work, arguments] :
         {std::pair{"compile", run({"compile"})}, std::pair{"compile --force", run({"compile", "--force"})},
          std::pair{"check", run({"check"})}, std::pair{"lint", run({"lint"})}}) {
        const long peak = bench::PeakKilobytes(PEAK_MEMORY_PATH, arguments, root, root / "log.txt");
        met = ReportMemory(work, peak, idle, largestScript, bar) && met;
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

// PO export and import of a prose workspace of twice --megabytes (100 MB
// with the default), each against check, one job both (export and import
// take one script at a time): at most three times check, for the export and
// for the import of the files it wrote. The import of the files with every
// message translated (each script rewritten, then linted) is shown beside.
bool PoAgainstCheck(const Settings& settings) {
    constexpr double PoBar = 3.0;
    const testing_support::Workspace workspace;
    const fs::path& root = workspace.Root();
    const std::uint64_t corpus =
        bench::BuildCorpus(root / "src", 2 * settings.Megabytes * 1024 * 1024, generator::Content::Prose, AnsiShift);
    const auto cli = [&](std::vector<std::string> arguments, bool oneJob = true) {
        arguments.insert(arguments.begin(), settings.Cli);
        arguments.emplace_back("--ansi");
        if (oneJob) arguments.insert(arguments.end(), {"-j", "1"});
        return arguments;
    };
    for (const char* command : {"decompile", "export"})
        if (bench::RunTimed(cli({command}), root, root / "log.txt").ExitCode != 0)
            throw std::runtime_error(std::string("the first ") + command + " failed");
    std::printf("\nPO: %.1f MB of message files, %.1f MB of PO files\n", bench::Megabytes(corpus),
                bench::Megabytes(bench::TotalSize(bench::FilesOf(root / "po"))));
    const std::vector<std::string> check = cli({"check"});
    bool met = Report("export", "-j 1", TimeInTurns(settings, cli({"export"}), check, root), PoBar, "check");
    met = Report("import", "-j 1", TimeInTurns(settings, cli({"import"}), check, root), PoBar, "check") && met;
    // For reference, with the default number of jobs on both sides.
    const std::vector<std::string> checkAll = cli({"check"}, false);
    Report("export", "default", TimeInTurns(settings, cli({"export"}, false), checkAll, root), 0, "check");
    Report("import", "default", TimeInTurns(settings, cli({"import"}, false), checkAll, root), 0, "check");
    // Every untranslated msgstr given its msgid with each "о" made "а", as a
    // finished translation leaves the files; the scripts go back to their
    // originals before each run, so that every run takes every message back.
    const std::vector<fs::path> scripts = bench::FilesOf(root / "txt");
    std::vector<std::string> originals;
    for (const fs::path& script : scripts)
        originals.push_back(workspace.ReadText("txt/" + testing_support::GenericUtf8(script.filename())));
    for (const fs::path& file : bench::FilesOf(root / "po")) {
        const std::string relative = "po/" + testing_support::GenericUtf8(file.filename());
        const std::string text = workspace.ReadText(relative);
        std::string translated;
        translated.reserve(text.size() * 2);
        std::size_t at = 0;
        for (std::size_t id; (id = text.find("\nmsgid ", at)) != std::string::npos;) {
            const std::size_t str = text.find("\nmsgstr \"\"\n", id);
            if (str == std::string::npos) break;
            const std::size_t next = text.find("\n\n", str + 1);
            const std::size_t end = next == std::string::npos ? text.size() : next;
            translated.append(text, at, str + 1 - at);
            std::string body = text.substr(id + 7, str - id - 7);  // the msgid's strings
            for (std::size_t o = 0; o + 1 < body.size(); ++o)
                if (body[o] == '\xD0' && body[o + 1] == '\xBE') body[o + 1] = '\xB0';
            translated += "msgstr " + body + "\n";
            at = end;
        }
        translated.append(text, at, std::string::npos);
        workspace.WriteText(relative, translated);
    }
    for (const bool oneJob : {true, false}) {
        std::vector<double> program;
        std::vector<double> base;
        for (int run = 0; run < settings.Runs; ++run) {
            for (std::size_t i = 0; i < scripts.size(); ++i)
                workspace.WriteText("txt/" + testing_support::GenericUtf8(scripts[i].filename()), originals[i]);
            const bench::ProgramRun imported = bench::RunTimed(cli({"import"}, oneJob), root, root / "log.txt");
            if (imported.ExitCode != 0 && imported.ExitCode != 1)
                throw std::runtime_error("import exited with " + std::to_string(imported.ExitCode));
            program.push_back(imported.Seconds);
            const bench::ProgramRun checked = bench::RunTimed(cli({"check"}, oneJob), root, root / "log.txt");
            if (checked.ExitCode != 0) throw std::runtime_error("check exited with " + std::to_string(checked.ExitCode));
            base.push_back(checked.Seconds);
        }
        // For reference: the lint that follows takes about twice check by itself.
        Report("import (tr)", oneJob ? "-j 1" : "default", {bench::Median(program), bench::Median(base)}, 0, "check");
    }
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Settings settings = ParseArguments(argc, argv);
        std::printf("scrivolt-cli end to end, median of %d runs, %u cores\n", settings.Runs,
                    platform::UsableProcessorCount());
        if (settings.JobsMemoryOnly) return DefaultJobsMemory(settings) ? 0 : 1;
        bool met = true;
        if (!settings.MistakesOnly)
            for (const generator::Content mix : settings.Mixes) met = RunMix(settings, mix) && met;
        met = CheckMemory(settings) && met;
        if (!settings.MistakesOnly) CheckDamagedContainer(settings);
        met = LintMistakes(settings) && met;
        if (settings.LargeMegabytes > 0) met = LintLarge(settings) && met;
        met = DefaultJobsMemory(settings) && met;
        if (!settings.MistakesOnly) met = PoAgainstCheck(settings) && met;
        return met ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "scrivolt-cli-bench: %s\n", error.what());
        return 2;
    }
}
