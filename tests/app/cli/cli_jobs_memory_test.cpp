// scrivolt-cli on many jobs over large files costs about what one job costs:
// its peak memory stays within a few times the largest script plus a fixed
// amount per job, and what it writes to standard output is what -j 1 writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_control/memory_budget.h"
#include "tests/support/run_program.h"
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

namespace fs = std::filesystem;
using testing_support::RunProgram;
using testing_support::Workspace;

const fs::path Cli = SCRIVOLT_CLI_PATH;

#if !SCRIVOLT_TESTS_ON_WINDOWS
// The program's peak resident size in bytes, from its own rusage, with its
// output thrown away; -1 when it does not exit with `exitCode`. The child
// starts out with this process's resident size, which is small here.
long PeakBytes(const std::vector<std::string>& arguments, const fs::path& workDir, int exitCode) {
    std::vector<char*> argv;
    std::string program = Cli.string();
    argv.push_back(program.data());
    std::vector<std::string> own = arguments;
    for (std::string& argument : own) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 || ::chdir(workDir.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != exitCode) return -1;
    return usage.ru_maxrss * 1024;
}
#endif

TEST(CliJobsMemory, ManyJobsOnLargeFilesStayWithinAFewTimesTheLargestScript) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the peak is read from wait4";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow and quarantine are memory of their own";
#endif
#if !SCRIVOLT_TESTS_ON_WINDOWS
    constexpr unsigned Jobs = 8;
    constexpr double ScriptTimes = 4.0;
    const Workspace ws;
    {
        // Eight equal large containers, with small ones between them.
        scrivolt::generator::Random random(20270104);
        const scrivolt::generator::GeneratorOptions large{true, 16u << 20, 48, true,
                                                          scrivolt::generator::Content::Prose};
        ws.WriteFile("src/message_00.bin", scrivolt::generator::GenerateBinFile(random, large));
        for (int k = 1; k < 8; ++k)
            fs::copy_file(ws.Path("src/message_00.bin"), ws.Path("src/message_" + std::to_string(k) + "0.bin"));
        const scrivolt::generator::GeneratorOptions small{true, 64u << 10, 4, true,
                                                          scrivolt::generator::Content::Prose};
        for (int k = 0; k < 4; ++k)
            ws.WriteFile("src/message_" + std::to_string(k) + "5.bin", scrivolt::generator::GenerateBinFile(random, small));
    }
    ASSERT_EQ(RunProgram(Cli, {"decompile", "--ansi", "-C", "."}, ws.Root()).ExitCode, 0);
    std::uintmax_t largestScript = 0;
    for (const auto& entry : fs::directory_iterator(ws.Path("txt")))
        largestScript = std::max(largestScript, fs::file_size(entry.path()));
    const long idle = PeakBytes({"--help"}, ws.Root(), 0);
    ASSERT_GT(idle, 0);
    const double bound = ScriptTimes * static_cast<double>(largestScript) +
                         Jobs * static_cast<double>(scrivolt::MemoryBudget::PerJobBytes);
    const struct {
        const char* Command;
        std::vector<std::string> Arguments;
    } cases[] = {
        {"compile", {"compile", "--ansi"}},
        {"compile --force", {"compile", "--ansi", "--force"}},
        {"check", {"check", "--ansi"}},
        {"lint", {"lint", "--ansi"}},
        {"lint --fix", {"lint", "--ansi", "--fix"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        std::vector<std::string> many = c.Arguments;
        many.insert(many.end(), {"-j", std::to_string(Jobs)});
        const long peak = PeakBytes(many, ws.Root(), 0);
        ASSERT_GT(peak, 0);
        EXPECT_LE(static_cast<double>(peak - idle), bound)
            << (peak - idle) / 1048576 << " MB above the idle program, the largest script "
            << largestScript / 1048576 << " MB";
        std::vector<std::string> one = c.Arguments;
        one.insert(one.end(), {"-j", "1"});
        const auto oneJob = RunProgram(Cli, one, ws.Root());
        const auto manyJobs = RunProgram(Cli, many, ws.Root());
        EXPECT_EQ(manyJobs.ExitCode, oneJob.ExitCode);
        EXPECT_EQ(manyJobs.Stdout, oneJob.Stdout);
        EXPECT_GT(oneJob.Stdout.size(), 0u);
    }
#endif
}

TEST(CliJobsMemory, ManyJobsHoldFilesWhoseScriptsAreFarLargerThanTheFiles) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the peak is read from wait4";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow and quarantine are memory of their own";
#endif
#if !SCRIVOLT_TESTS_ON_WINDOWS
    constexpr unsigned Jobs = 4;
    constexpr double ScriptTimes = 4.0;
    const Workspace ws;
    {
        // A container of about 1 MB whose block-1 table entry is damaged
        // decompiles to about 70 times the file; by its size the budget would
        // take all four copies at once.
        scrivolt::generator::Random random(2000);
        const scrivolt::generator::GeneratorOptions options{false, 1200u << 10, 48, true,
                                                            scrivolt::generator::Content::Coverage};
        scrivolt::generator::Bytes file = scrivolt::generator::GenerateBinFile(random, options);
        file[9] ^= 0x08;
        for (unsigned k = 0; k < Jobs; ++k) ws.WriteFile("src/message_" + std::to_string(k) + ".bin", file);
    }
    ASSERT_EQ(RunProgram(Cli, {"decompile", "--no-ansi", "-C", "."}, ws.Root()).ExitCode, 0);
    const std::uintmax_t script = fs::file_size(ws.Path("txt/message_0.bin.txt"));
    ASSERT_GT(script, 40 * fs::file_size(ws.Path("src/message_0.bin"))) << "the damage no longer makes a large script";
    // Small scripts of the damaged files: the lint learns what their
    // originals cost only as it decompiles them. Read in part, as the
    // children begin with this process's resident size.
    std::string head(3000, '\0');
    {
        std::ifstream whole(ws.Path("txt/message_0.bin.txt"), std::ios::binary);
        ASSERT_TRUE(whole.read(head.data(), static_cast<std::streamsize>(head.size())));
    }
    for (unsigned k = 0; k < Jobs; ++k) ws.WriteText("txt/message_" + std::to_string(k) + ".bin.txt", head);
    const long idle = PeakBytes({"--help"}, ws.Root(), 0);
    ASSERT_GT(idle, 0);
    const double bound = ScriptTimes * static_cast<double>(script) +
                         Jobs * static_cast<double>(scrivolt::MemoryBudget::PerJobBytes);
    // The damaged files do not come back, and their scripts are cut short:
    // each command finds fault.
    const struct {
        const char* Command;
        std::vector<std::string> Arguments;
        int ExitCode;
    } cases[] = {
        {"check", {"check", "--no-ansi"}, 1},
        {"lint", {"lint", "--no-ansi"}, 1},
        {"lint --fix", {"lint", "--no-ansi", "--fix"}, 1},
        {"compile, its lint refusing them", {"compile", "--no-ansi"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        std::vector<std::string> many = c.Arguments;
        many.insert(many.end(), {"-j", std::to_string(Jobs)});
        const long peak = PeakBytes(many, ws.Root(), c.ExitCode);
        ASSERT_GT(peak, 0);
        EXPECT_LE(static_cast<double>(peak - idle), bound)
            << (peak - idle) / 1048576 << " MB above the idle program, each script " << script / 1048576
            << " MB";
        std::vector<std::string> one = c.Arguments;
        one.insert(one.end(), {"-j", "1"});
        const auto oneJob = RunProgram(Cli, one, ws.Root());
        const auto manyJobs = RunProgram(Cli, many, ws.Root());
        EXPECT_EQ(manyJobs.ExitCode, c.ExitCode);
        EXPECT_EQ(manyJobs.Stdout, oneJob.Stdout);
        EXPECT_GT(oneJob.Stdout.size(), 0u);
    }
#endif
}

}  // namespace
