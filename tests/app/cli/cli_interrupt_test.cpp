// scrivolt-cli stopped from outside: a real signal sent while a large compile
// or decompile writes its outputs, a log reader that goes away, a log that
// cannot be written. No temporary file stays behind, and every output is its
// previous content or complete: signals, pipes and /dev/full on POSIX, Ctrl+C
// in the console on Windows.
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

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/utf8_text.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::Workspace;

const fs::path Cli = SCRIVOLT_CLI_PATH;

constexpr int FileCount = 8;

// Eight canonical containers of about 3 MB: each takes the compiler long
// enough that a signal sent while its temporary exists lands mid-file.
std::map<std::string, Bytes> WriteLargeSources(const Workspace& ws) {
    scrivolt::generator::Random random(20261218);
    const scrivolt::generator::GeneratorOptions options{false, 3 * 1024 * 1024, 24, true,
                                                        scrivolt::generator::Content::Prose};
    std::map<std::string, Bytes> files;
    for (int i = 0; i < FileCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "message_%02d.bin", i);
        files[name] = scrivolt::generator::GenerateBinFile(random, options);
        ws.WriteFile(std::string("src/") + name, files[name]);
    }
    return files;
}

std::vector<std::string> TemporariesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // NAME.~PID-N.part
        if (name.ends_with(".part") && name.find(".~") != std::string::npos) names.push_back(name);
    }
    return names;
}

// Each output is what it was before or exactly what the run should write.
void ExpectIntactOrComplete(const Workspace& ws, const std::string& folder, const std::map<std::string, Bytes>& complete,
                            const Bytes& previous) {
    for (const auto& [name, bytes] : complete) {
        SCOPED_TRACE(folder + name);
        const Bytes now = ws.ReadFile(folder + name);
        EXPECT_TRUE(now == previous || now == bytes) << now.size() << " bytes";
    }
}

#ifndef _WIN32
struct Child {
    pid_t Pid = -1;
    int Output = -1;  // read end of its standard output, or -1
};

// Starts scrivolt-cli in `workDir`; its standard output goes to `outputFd`
// when given, else to a pipe the caller reads.
Child Start(const std::vector<std::string>& arguments, const fs::path& workDir, int outputFd = -1) {
    int pipeEnds[2] = {-1, -1};
    if (outputFd < 0 && ::pipe(pipeEnds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outputFd >= 0 ? outputFd : pipeEnds[1], STDOUT_FILENO);
        if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
        if (::chdir(workDir.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(Cli.c_str())};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(Cli.c_str(), argv.data());
        ::_exit(127);
    }
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
    return {pid, pipeEnds[0]};
}

// Whether the child has ended, leaving it to be waited for.
bool Ended(const Child& child) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child.Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child.Pid;
}

int Wait(const Child& child) {
    int status = 0;
    ::waitpid(child.Pid, &status, 0);
    if (child.Output >= 0) ::close(child.Output);
    return status;
}

// Reads the child's output in the background, so that it never blocks on a full pipe.
std::thread Drain(int fd) {
    return std::thread([fd] {
        char buffer[4096];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    });
}
#endif

struct SignalCase {
    const char* Command;
    int Signal;
    const char* Jobs;  // "1": one file at a time; "8": several files at once, each with its temporary
};

class CliInterrupt : public testing::TestWithParam<SignalCase> {};

TEST_P(CliInterrupt, ASignalMidFileLeavesNoTemporaryAndTheTargetsIntact) {
    if (testing_support::OnWindows) GTEST_SKIP() << "POSIX signals sent to a running scrivolt-cli";
#ifndef _WIN32
    const SignalCase c = GetParam();
    const bool compile = std::string(c.Command) == "compile";
    const Workspace ws;
    const std::map<std::string, Bytes> sources = WriteLargeSources(ws);
    ASSERT_EQ(testing_support::RunProgram(Cli, {"decompile"}, ws.Root()).ExitCode, 0);
    std::map<std::string, Bytes> complete;
    const std::string outputs = compile ? "dst/" : "txt/";
    for (const auto& [name, bytes] : sources) {
        const std::string target = compile ? name : name + ".txt";
        complete[target] = compile ? bytes : ws.ReadFile("txt/" + target);
    }
    const Bytes previous{'o', 'l', 'd'};
    for (const auto& [name, bytes] : complete) ws.WriteFile(outputs + name, previous);

    const Child child = Start({c.Command, "-j", c.Jobs}, ws.Root());
    std::thread drain = Drain(child.Output);
    // Sent as soon as an output is being written. A batch that ends first has
    // been missed (all its temporaries came and went between two looks): the
    // watch stops there rather than at its deadline, and the case fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool seen = false;
    bool ended = false;
    while (!seen && !ended && std::chrono::steady_clock::now() < deadline) {
        seen = !TemporariesIn(ws.Path(outputs)).empty();
        ended = !seen && Ended(child);
    }
    ::kill(child.Pid, c.Signal);
    const int status = Wait(child);
    drain.join();
    EXPECT_TRUE(seen) << (ended ? "the batch ended before a temporary file was seen"
                                : "no temporary file seen while the batch ran");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << "wait status " << status;
    EXPECT_EQ(TemporariesIn(ws.Path(outputs)), std::vector<std::string>{});
    ExpectIntactOrComplete(ws, outputs, complete, previous);
    EXPECT_EQ(ws.ReadFile(outputs + complete.rbegin()->first), previous) << "the last file was still to come";
#endif
}

#ifndef _WIN32
// One file at a time, a file's temporary lives as long as its conversion. With
// eight jobs the files' temporaries all live in about the same short window,
// which a watcher that the system holds back can miss under a sanitizer: one
// case keeps the threaded cleanup covered, with compile, the slower batch.
constexpr SignalCase SignalCases[] = {
    {"compile", SIGINT, "1"}, {"compile", SIGTERM, "1"}, {"compile", SIGTERM, "8"},
    {"compile", SIGPIPE, "1"}, {"compile", SIGHUP, "1"}, {"decompile", SIGTERM, "1"}, {"decompile", SIGHUP, "1"}};
#else
constexpr SignalCase SignalCases[] = {{"compile", 0, "1"}};
#endif
INSTANTIATE_TEST_SUITE_P(Signals, CliInterrupt, testing::ValuesIn(SignalCases), [](const auto& info) {
    return std::string(info.param.Command) + "Signal" + std::to_string(info.param.Signal) + "Jobs" + info.param.Jobs;
});

// Ctrl+C in the console that runs a compile: the temporary file of the file
// in hand is removed, and every output is its previous content or complete.
TEST(CliConsoleInterrupt, CtrlCMidFileLeavesNoTemporaryAndTheTargetsIntact) {
    if (!testing_support::OnWindows) GTEST_SKIP() << "console control events are Windows only";
#ifdef _WIN32
    const Workspace ws;
    const std::map<std::string, Bytes> sources = WriteLargeSources(ws);
    ASSERT_EQ(testing_support::RunProgram(Cli, {"decompile"}, ws.Root()).ExitCode, 0);
    const Bytes previous{'o', 'l', 'd'};
    for (const auto& [name, bytes] : sources) ws.WriteFile("dst/" + name, previous);

    // The child shares this process's console, as a program started from a
    // command prompt does; a test run without one gets a console of its own.
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
        FreeConsole();
        ASSERT_TRUE(AllocConsole());
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    std::wstring line = L"\"" + fs::absolute(Cli).wstring() + L"\" compile";
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, ws.Root().wstring().c_str(),
                               &startup, &child));
    CloseHandle(nul);
    // The event goes to every process of the console: this one lets it pass.
    SetConsoleCtrlHandler(nullptr, TRUE);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) seen = !TemporariesIn(ws.Path("dst")).empty();
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
    if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the compile went on after Ctrl+C";
    EXPECT_TRUE(seen) << "no temporary file seen while the batch ran";
    EXPECT_EQ(TemporariesIn(ws.Path("dst")), std::vector<std::string>{});
    ExpectIntactOrComplete(ws, "dst/", sources, previous);
    EXPECT_EQ(ws.ReadFile("dst/" + sources.rbegin()->first), previous) << "the last file was still to come";
#endif
}

// "scrivolt-cli compile | head -2": the reader goes away, the next write of
// the log ends the program by SIGPIPE, and no temporary stays.
TEST(CliInterruptPipe, AClosedPipeEndsTheRunWithoutTemporaries) {
    if (testing_support::OnWindows) GTEST_SKIP() << "POSIX pipes and SIGPIPE";
#ifndef _WIN32
    const Workspace ws;
    const std::map<std::string, Bytes> sources = WriteLargeSources(ws);
    ASSERT_EQ(testing_support::RunProgram(Cli, {"decompile"}, ws.Root()).ExitCode, 0);
    const Bytes previous{'o', 'l', 'd'};
    for (const auto& [name, bytes] : sources) ws.WriteFile("dst/" + name, previous);
    // One file at a time, so that the log is still being written, file by
    // file, when the reader goes.
    const Child child = Start({"compile", "-j", "1"}, ws.Root());
    // Two lines, as head -2 reads them, then the reader is gone.
    int lines = 0;
    char byte = 0;
    while (lines < 2 && ::read(child.Output, &byte, 1) == 1) lines += byte == '\n';
    ::close(child.Output);
    int status = 0;
    ::waitpid(child.Pid, &status, 0);
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "wait status " << status;
    EXPECT_EQ(TemporariesIn(ws.Path("dst")), std::vector<std::string>{});
    ExpectIntactOrComplete(ws, "dst/", sources, previous);
#endif
}

// A log that cannot be written is a failure: exit 1, and the error says so.
TEST(CliOutputFailure, AFullStandardOutputExitsWithOne) {
    if (testing_support::OnWindows) GTEST_SKIP() << "/dev/full is POSIX only";
#ifndef _WIN32
    for (const char* command : {"decompile", "compile", "check", "--help"}) {
        SCOPED_TRACE(command);
        const Workspace ws;
        ws.WriteText("txt/a.mes.txt", "{MES:0000}{/MES:0000}");
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        int errorPipe[2];
        ASSERT_EQ(::pipe(errorPipe), 0);
        const int savedErrors = ::dup(STDERR_FILENO);
        ::dup2(errorPipe[1], STDERR_FILENO);
        const Child child = Start({command}, ws.Root(), full);
        ::dup2(savedErrors, STDERR_FILENO);
        ::close(savedErrors);
        ::close(errorPipe[1]);
        ::close(full);
        std::string errors;
        char buffer[512];
        for (ssize_t got; (got = ::read(errorPipe[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, got);
        ::close(errorPipe[0]);
        const int status = Wait(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
        EXPECT_NE(errors.find("Cannot write \"standard output\": "), std::string::npos) << errors;
        EXPECT_NE(errors.find("(error 28)"), std::string::npos) << errors;
    }
#endif
}

}  // namespace
