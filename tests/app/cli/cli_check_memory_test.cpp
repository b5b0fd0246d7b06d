// What "scrivolt-cli check -j 1" costs in memory, measured on the program as a
// child: its page faults on a folder of many files against a decompile and a
// compile of the same folder, and its peak on one large container against the
// script that the decompile writes for it. POSIX only: the figures come from
// wait4.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"
#include "tools/message_generator/message_generator.h"

#if !SCRIVOLT_TESTS_ON_WINDOWS
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace generator = scrivolt::generator;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

struct ChildCost {
    int ExitCode = -1;
    long PeakKilobytes = 0;
    long MinorFaults = 0;
};

#if !SCRIVOLT_TESTS_ON_WINDOWS
// Runs scrivolt-cli with `arguments` in `workDir`, its output thrown away, and
// reads what it cost from wait4. The child is forked from this small process,
// whose own size its peak then includes: the idle program's peak measured the
// same way is taken off.
ChildCost RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& workDir) {
    std::vector<std::string> copies = {Cli.string()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int sink = ::open("/dev/null", O_WRONLY);
        if (sink < 0 || ::dup2(sink, STDOUT_FILENO) < 0 || ::dup2(sink, STDERR_FILENO) < 0 ||
            ::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ChildCost cost;
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return cost;
    cost.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    cost.PeakKilobytes = usage.ru_maxrss;
    cost.MinorFaults = usage.ru_minflt;
    return cost;
}
#endif

TEST(CliCheckMemory, ManyFilesCostNoMoreFaultsThanADecompileAndACompile) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the child's faults are read with wait4";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's quarantine and shadow pages change which pages are touched";
#endif
#if !SCRIVOLT_TESTS_ON_WINDOWS
    Workspace ws;
    generator::Random random(20270104);
    const generator::GeneratorOptions container{true, 2 * 1024 * 1024, 48, true, generator::Content::Prose};
    const generator::GeneratorOptions single{true, 60 * 1024, 1, true, generator::Content::Prose};
    for (int i = 0; i < 40; ++i) {
        char name[32];
        const bool bin = i % 4 != 3;
        std::snprintf(name, sizeof name, bin ? "src/message_%02d.bin" : "src/prose_%02d.mes", i);
        ws.WriteFile(name, bin ? generator::GenerateBinFile(random, container)
                               : generator::GenerateMesFile(random, single));
    }
    const ChildCost decompile = RunCli({"decompile", "--ansi", "-j", "1"}, ws.Root());
    const ChildCost compile = RunCli({"compile", "--force", "-j", "1"}, ws.Root());
    const ChildCost check = RunCli({"check", "-j", "1"}, ws.Root());
    ASSERT_EQ(decompile.ExitCode, 0);
    ASSERT_EQ(compile.ExitCode, 0);
    ASSERT_EQ(check.ExitCode, 0);
    // The check does the work of both with the same rooms kept from file to
    // file; fresh pages for every file cost several times as many.
    EXPECT_LE(check.MinorFaults, 2 * (decompile.MinorFaults + compile.MinorFaults))
        << "decompile " << decompile.MinorFaults << ", compile " << compile.MinorFaults;
#endif
}

TEST(CliCheckMemory, ALargeContainerIsCheckedInLittleMoreThanItsScript) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the child's peak is read with wait4";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow and quarantine take memory of their own";
#endif
#if !SCRIVOLT_TESTS_ON_WINDOWS
    Workspace ws;
    // Made in a child of its own, so that this process stays small.
    const pid_t maker = ::fork();
    if (maker == 0) {
        generator::Random random(20270105);
        const generator::GeneratorOptions options{true, 150u << 20, 48, true, generator::Content::Prose};
        try {
            ws.WriteFile("src/message_000.bin", generator::GenerateBinFile(random, options));
        } catch (...) {
            std::_Exit(1);
        }
        std::_Exit(0);
    }
    int made = -1;
    ASSERT_EQ(::waitpid(maker, &made, 0), maker);
    ASSERT_TRUE(WIFEXITED(made) && WEXITSTATUS(made) == 0);
    ASSERT_EQ(RunCli({"decompile", "--ansi"}, ws.Root()).ExitCode, 0);
    const auto scriptKilobytes = static_cast<long>(std::filesystem::file_size(ws.Path("txt/message_000.bin.txt")) / 1024);
    const ChildCost idle = RunCli({"--help"}, ws.Root());
    const ChildCost check = RunCli({"check", "-j", "1"}, ws.Root());
    ASSERT_EQ(check.ExitCode, 0);
    // The script must be whole for the compile; the original is read and the
    // compiled file compared a block at a time. Holding either whole costs
    // the best part of another script each.
    EXPECT_LE(check.PeakKilobytes - idle.PeakKilobytes, 3 * scriptKilobytes / 2)
        << "script " << scriptKilobytes << " KB, idle program " << idle.PeakKilobytes << " KB";
#endif
}

}  // namespace
