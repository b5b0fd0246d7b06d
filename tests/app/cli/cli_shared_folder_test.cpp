// scrivolt-cli where others write too: a temporary name planted in txt (a
// link out of the folder, a hard link, a FIFO) is neither written through nor
// waited on, and two decompiles at once on one folder both succeed, every
// script ending as the whole output of one of them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"
#include "tools/message_generator/message_generator.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::Workspace;

const fs::path Cli = SCRIVOLT_CLI_PATH;

// Files whose scripts differ with and without the ANSI shift.
void WriteSources(const Workspace& ws, int count, std::size_t size) {
    // Random is seeded afresh on every call, so two workspaces given the same count and size get
    // the same sources. The tests depend on that when they compare scripts with those of a
    // reference workspace.
    scrivolt::generator::Random random(20270104);
    const scrivolt::generator::GeneratorOptions options{true, size, 4, false, scrivolt::generator::Content::Prose};
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "message_%02d.bin", i);
        ws.WriteFile(std::string("src/") + name, scrivolt::generator::GenerateBinFile(random, options));
    }
}

#ifndef _WIN32
struct Child {
    pid_t Pid = -1;
};

// Returns without waiting, so the caller must reap the child. The child leaves only through execv
// or _exit and never runs on into the rest of the test program. A failed chdir gives exit code 126
// and a failed execv 127, so neither passes for a successful run.
Child Start(const std::vector<std::string>& arguments, const fs::path& workDir) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        if (::chdir(workDir.c_str()) != 0) ::_exit(126);
        // The pointers borrow from Cli and `arguments`, which outlive the execv call. The cast is
        // needed because execv takes pointers to non-const char.
        std::vector<char*> argv{const_cast<char*>(Cli.c_str())};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(Cli.c_str(), argv.data());
        ::_exit(127);
    }
    return {pid};
}

// The exit code, or -1 after `seconds` (the run is then killed) or on a signal.
int ExitWithin(const Child& run, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, which leaves room to check the
    // deadline between polls. After a kill, the second, blocking waitpid collects the child, so it
    // no longer touches the workspace when the caller goes on.
    while (::waitpid(run.Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(run.Pid, SIGKILL);
            ::waitpid(run.Pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

TEST(CliSharedFolder, PlantedTemporaryNamesAreNeitherFollowedNorWaitedOn) {
    // The skip acts at run time, while the #ifndef keeps the POSIX calls from being compiled on
    // Windows. Both are needed.
    if (testing_support::OnWindows) GTEST_SKIP() << "links and FIFOs are made with POSIX calls";
#ifndef _WIN32
    enum class Plant { SymbolicLink, HardLink, Fifo };
    const struct {
        const char* Case;
        Plant Kind;
    } plants[] = {{"symbolic link", Plant::SymbolicLink}, {"hard link", Plant::HardLink}, {"FIFO", Plant::Fifo}};
    const Workspace reference;
    // Same count and size as in the loop below, so a run with nothing planted gives the scripts to
    // expect.
    WriteSources(reference, 2, 16 * 1024);
    ASSERT_EQ(testing_support::RunProgram(Cli, {"decompile"}, reference.Root()).ExitCode, 0);
    const std::map<std::string, Bytes> scripts = reference.ReadFolder("txt");
    const std::string script = "message_01.bin.txt";
    const Bytes outsideBytes{'o', 'u', 't'};
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.Case);
        const Workspace outside;
        outside.WriteFile("victim", outsideBytes);
        const Workspace ws;
        WriteSources(ws, 2, 16 * 1024);
        const fs::path planted = ws.Path("txt/" + script + ".~part");
        switch (plant.Kind) {
            case Plant::SymbolicLink: fs::create_symlink(outside.Path("victim"), planted); break;
            // A hard link cannot cross file systems, so both workspaces must lie on the same one.
            case Plant::HardLink: fs::create_hard_link(outside.Path("victim"), planted); break;
            // Opening a FIFO for writing blocks until something reads it, and nothing here does. A
            // run that waited on it would be killed after 30 seconds and give -1.
            case Plant::Fifo: ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0); break;
        }
        EXPECT_EQ(ExitWithin(Start({"decompile", "-j", "2"}, ws.Root()), 30), 0);
        EXPECT_EQ(outside.ReadFile("victim"), outsideBytes);
        // symlink_status does not follow links, so a planted link moved into the script's place
        // would show up here.
        EXPECT_EQ(fs::symlink_status(ws.Path("txt/" + script)).type(), fs::file_type::regular);
        // The planted hard link shares its file with the victim. Had it become the script, the
        // count would be 2.
        EXPECT_EQ(fs::hard_link_count(ws.Path("txt/" + script)), 1u);
        for (const auto& [name, bytes] : scripts) EXPECT_TRUE(ws.ReadFile("txt/" + name) == bytes) << name;
    }
#endif
}

// A decompile SIGTERM ends at once, whatever is planted in txt.
TEST(CliSharedFolder, SigtermEndsADecompileBesideAPlantedFifo) {
    if (testing_support::OnWindows) GTEST_SKIP() << "FIFOs and signals are POSIX";
#ifndef _WIN32
    const Workspace ws;
    WriteSources(ws, 8, 2 * 1024 * 1024);
    for (int i = 0; i < 8; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "txt/message_%02d.bin.txt.~part", i);
        ASSERT_EQ(::mkfifo(ws.Path(name).c_str(), 0666), 0);
    }
    const Child run = Start({"decompile", "-j", "4"}, ws.Root());
    // Only a head start: nothing tells the test how far the run has got, so the check below
    // accepts either ending.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(run.Pid, SIGTERM);
    // ExitWithin would not do here: it turns death by a signal into -1, and this test needs the
    // raw wait status.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (::waitpid(run.Pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool ended = std::chrono::steady_clock::now() < deadline;
    if (!ended) {
        ::kill(run.Pid, SIGKILL);
        ::waitpid(run.Pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "SIGTERM did not end the decompile";
    // Ended by the signal, or done before it came.
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "wait status " << status;
    // The planted FIFOs may remain, so their ending is allowed beside that of finished scripts.
    for (const auto& entry : fs::directory_iterator(ws.Path("txt"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.ends_with(".txt") || name.ends_with(".txt.~part")) << name << " left behind";
    }
#endif
}

// Two decompiles with different settings on one folder, round after round:
// neither fails, and every script (and every script put aside) is the whole
// output of one of them, never a mix.
TEST(CliSharedFolder, TwoDecompilesAtOnceEachPutWholeScripts) {
    if (testing_support::OnWindows) GTEST_SKIP() << "two processes started with fork";
#ifndef _WIN32
    constexpr int Files = 6;
    std::map<std::string, Bytes> ansi;
    std::map<std::string, Bytes> plain;
    for (const auto& [setting, scripts] : {std::pair{"--ansi", &ansi}, std::pair{"--no-ansi", &plain}}) {
        const Workspace reference;
        WriteSources(reference, Files, 256 * 1024);
        ASSERT_EQ(testing_support::RunProgram(Cli, {"decompile", setting}, reference.Root()).ExitCode, 0);
        *scripts = reference.ReadFolder("txt");
    }
    ASSERT_EQ(ansi.size(), static_cast<std::size_t>(Files));
    for (const auto& [name, bytes] : ansi) ASSERT_NE(bytes, plain[name]) << "the settings must give other scripts";

    // One workspace serves all rounds, so from the second on both runs find txt already filled.
    const Workspace ws;
    WriteSources(ws, Files, 256 * 1024);
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Both are started before either is waited for, so that they can overlap.
        const Child first = Start({"decompile", "--ansi", "-j", "4"}, ws.Root());
        const Child second = Start({"decompile", "--no-ansi", "-j", "4"}, ws.Root());
        EXPECT_EQ(ExitWithin(first, 60), 0);
        EXPECT_EQ(ExitWithin(second, 60), 0);
        for (const auto& [name, bytes] : ws.ReadFolder("txt")) {
            // For example, message_00.bin.txt.bak is checked as message_00.bin.txt.
            const std::string script = name.ends_with(".bak") ? name.substr(0, name.size() - 4) : name;
            // Checked before the lookups below, since operator[] would add an empty entry for an
            // unknown name. A leftover message_00.bin.txt.~part fails here.
            ASSERT_TRUE(ansi.count(script)) << name << " should not be there";
            EXPECT_TRUE(bytes == ansi[script] || bytes == plain[script]) << name << " is a mix of both";
        }
        // A failed EXPECT lets the test go on, so this ends the rounds with the folder as the
        // failing one left it.
        if (HasFailure()) break;
    }
#endif
}

}  // namespace
