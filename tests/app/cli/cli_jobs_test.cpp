// scrivolt-cli with its files prepared on several threads: standard output,
// standard error, the exit status and every file written are those of -j 1,
// for each command, also when a file fails in the middle of the batch.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/workspace.h"
#include "tools/message_generator/message_generator.h"

#ifdef __linux__
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::Workspace;

const fs::path Cli = SCRIVOLT_CLI_PATH;

// Canonical files and damaged ones, which log lines of their own.
void WriteSources(const Workspace& ws) {
    scrivolt::generator::Random random(20261218);
    const scrivolt::generator::GeneratorOptions options{true, 32 * 1024, 4, true,
                                                        scrivolt::generator::Content::Coverage};
    for (int i = 0; i < 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i % 2 ? "message_%02d.bin" : "part_%02d.mes", i);
        const auto kind = i % 2 ? scrivolt::generator::FileKind::Bin : scrivolt::generator::FileKind::Mes;
        ws.WriteFile(std::string("src/") + name, i % 3 == 0 ? scrivolt::generator::GenerateIrregularFile(random, kind, 4096)
                                                 : i % 2   ? scrivolt::generator::GenerateBinFile(random, options)
                                                           : scrivolt::generator::GenerateMesFile(random, options));
    }
}

struct Outcome {
    ProgramResult Result;
    std::map<std::string, Bytes> Txt;
    std::map<std::string, Bytes> Dst;
};

// Runs the steps in a fresh workspace; the last one with `jobs`.
Outcome RunSteps(const std::vector<std::vector<std::string>>& steps, const char* jobs, bool breakScript) {
    const Workspace ws;
    WriteSources(ws);
    Outcome outcome;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::vector<std::string> arguments = steps[i];
        arguments.insert(arguments.end(), {"--ansi", "-C", "."});
        if (i + 1 == steps.size()) arguments.insert(arguments.end(), {"-j", jobs});
        if (i + 1 == steps.size() && breakScript) ws.WriteText("txt/part_04.mes.txt", "{MES:00G1}");
        outcome.Result = RunProgram(Cli, arguments, ws.Root());
    }
    outcome.Txt = ws.ReadFolder("txt");
    outcome.Dst = ws.ReadFolder("dst");
    return outcome;
}

TEST(CliJobs, EveryCommandGivesWhatOneJobGives) {
    const struct {
        const char* Case;
        std::vector<std::vector<std::string>> Steps;
        bool BreakScript;
        int ExitCode;
    } cases[] = {
        {"decompile", {{"decompile"}}, false, 0},
        {"compile", {{"decompile"}, {"compile"}}, false, 0},
        {"compile refusing a script", {{"decompile"}, {"compile"}}, true, 3},
        {"compile stopped by a script", {{"decompile"}, {"compile", "--force"}}, true, 1},
        // Damaged files need not come back under the shift: whatever check says, -j says it too.
        {"check", {{"check"}}, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const Outcome one = RunSteps(c.Steps, "1", c.BreakScript);
        if (c.ExitCode >= 0) {
            EXPECT_EQ(one.Result.ExitCode, c.ExitCode) << one.Result.Stderr;
        }
        EXPECT_GT(one.Result.Stdout.size(), 100u);
        for (const char* jobs : {"3", "16"}) {
            const Outcome many = RunSteps(c.Steps, jobs, c.BreakScript);
            EXPECT_EQ(many.Result.ExitCode, one.Result.ExitCode) << jobs;
            EXPECT_EQ(many.Result.Stdout, one.Result.Stdout) << jobs;
            EXPECT_EQ(many.Result.Stderr, one.Result.Stderr) << jobs;
            EXPECT_TRUE(many.Txt == one.Txt) << jobs;
            EXPECT_TRUE(many.Dst == one.Dst) << jobs;
        }
    }
}

#ifdef __linux__
// The threads of a running process, from /proc; 0 once it is gone.
int ThreadsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return 0;
}
#endif

// Started on two processors of a larger machine (taskset -c), the default
// takes two jobs: the batch's own thread and at most two workers, never one
// worker per processor of the machine.
TEST(CliJobs, TheDefaultFollowsTheProcessorsTheProcessMayUse) {
#ifndef __linux__
    GTEST_SKIP() << "the affinity is narrowed with sched_setaffinity";
#else
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 4) GTEST_SKIP() << "fewer than four processors to narrow from";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    const Workspace ws;
    scrivolt::generator::Random random(20270104);
    const scrivolt::generator::GeneratorOptions options{false, 1024 * 1024, 8, true,
                                                        scrivolt::generator::Content::Prose};
    for (int i = 0; i < 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "message_%02d.bin", i);
        ws.WriteFile(std::string("src/") + name, scrivolt::generator::GenerateBinFile(random, options));
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::sched_setaffinity(0, sizeof two, &two) != 0 || ::chdir(ws.Root().c_str()) != 0) ::_exit(126);
        if (!::freopen("/dev/null", "w", stdout)) ::_exit(126);
        ::execl(Cli.c_str(), Cli.c_str(), "decompile", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int most = 0;
    for (int status = 0; ::waitpid(pid, &status, WNOHANG) == 0;) {
        most = std::max(most, ThreadsOf(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(most, 0) << "the decompile ended before it was seen";
    EXPECT_LE(most, 3) << "threads on two processors";
    EXPECT_EQ(ws.ReadFolder("txt").size(), 24u);
#endif
}

// The most jobs the command line allows, on more files than that: each job
// holds temporaries of its own, hundreds at once, and the batch is that of -j 1.
TEST(CliJobs, TheMostJobsWorkOnManySmallFiles) {
    const Workspace ws;
    scrivolt::generator::Random random(20270104);
    const scrivolt::generator::GeneratorOptions options{false, 512, 2, true, scrivolt::generator::Content::Prose};
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.mes", i);
        ws.WriteFile(std::string("src/") + name, scrivolt::generator::GenerateMesFile(random, options));
    }
    const ProgramResult many = RunProgram(Cli, {"decompile", "-j", "256"}, ws.Root());
    EXPECT_EQ(many.ExitCode, 0) << many.Stderr;
    EXPECT_EQ(many.Stderr, "");
    const std::map<std::string, Bytes> scripts = ws.ReadFolder("txt");
    EXPECT_EQ(scripts.size(), 300u);
    fs::remove_all(ws.Path("txt"));
    fs::create_directory(ws.Path("txt"));
    const ProgramResult one = RunProgram(Cli, {"decompile", "-j", "1"}, ws.Root());
    EXPECT_EQ(many.Stdout, one.Stdout);
    EXPECT_TRUE(ws.ReadFolder("txt") == scripts);
    const ProgramResult compiled = RunProgram(Cli, {"compile", "-j", "256"}, ws.Root());
    EXPECT_EQ(compiled.ExitCode, 0) << compiled.Stderr;
    EXPECT_EQ(ws.ReadFolder("dst").size(), 300u);
}

}  // namespace
