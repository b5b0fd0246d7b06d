// Input and output failures of scrivolt-cli: exit code 1, the file named in
// UTF-8 with "/" between folders, and the same errno-style number on every
// platform.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/app/cli/message_files.h"
#include "tests/support/run_program.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"

namespace {

using testing_support::RunProgram;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

TEST(CliFileErrors, NameTheFileAndCarryTheErrorNumber) {
    const testing_support::Bytes mes = cli_testing::Block({"00 80 21 FF FF 00 00 80"});
    const std::string script = "{MES:0000}{/MES:0000}";
    struct Case {
        const char* Label;
        const char* Command;
        std::function<void(const Workspace&)> Prepare;
        const char* File;
        int ErrorNumber;
    };
    const auto folder = [](const char* name) {
        return [name](const Workspace& ws) { std::filesystem::create_directory(ws.Path(name)); };
    };
    const Case cases[] = {
        {"input named like a folder", "decompile", folder("src/Глава.mes"), "src/Глава.mes", EISDIR},
        {"script named like a folder", "compile", folder("txt/Глава.mes.txt"), "txt/Глава.mes.txt", EISDIR},
        {"no txt folder", "decompile",
         [&](const Workspace& ws) {
             ws.WriteFile("src/Глава.mes", mes);
             std::filesystem::remove(ws.Path("txt"));
         },
         "txt/Глава.mes.txt", ENOENT},
        {"script output is a folder", "decompile",
         [&](const Workspace& ws) {
             ws.WriteFile("src/Глава.mes", mes);
             std::filesystem::create_directory(ws.Path("txt/Глава.mes.txt"));
         },
         "txt/Глава.mes.txt", EISDIR},
        {"message file output is a folder", "compile",
         [&](const Workspace& ws) {
             ws.WriteText("txt/Глава.mes.txt", script);
             std::filesystem::create_directory(ws.Path("dst/Глава.mes"));
         },
         "dst/Глава.mes", EISDIR},
        {"check of an input named like a folder", "check", folder("src/message_Ω.bin"), "src/message_Ω.bin", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const Workspace ws;
        c.Prepare(ws);
        const auto result = RunProgram(Cli, {c.Command}, ws.Root());
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(result.Stderr.find("/" + std::string(c.File) + "\""), std::string::npos) << result.Stderr;
        EXPECT_NE(result.Stderr.find("(error " + std::to_string(c.ErrorNumber) + ")\n"), std::string::npos)
            << result.Stderr;
    }
}

// A write that fails while a message file is being compiled (here at the
// file size limit, EFBIG, once a part of it has gone to disk) names the
// file, leaves its previous content and no temporary file, and ends the batch.
TEST(CliFileErrors, AWriteThatFailsMidFileKeepsThePreviousFile) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the file size limit is set with the POSIX shell's ulimit";
    const Workspace ws;
    const std::string block = "{MES:0002}{STR}\r\n" + std::string(60000, 'A') + "\r\n{/STR}{@:0000}{STR}\r\n" +
                              std::string(60000, 'B') + "\r\n{/STR}{@:0001}{/MES:0000}";
    ws.WriteText("txt/a.mes.txt", "{BIN:0003}" + block + block + block + "{/BIN}");
    ws.WriteText("txt/b.mes.txt", "{MES:0001}{STR}\r\nC\r\n{/STR}{@:0000}{/MES:0000}");
    ws.WriteText("dst/a.mes", "previous");
    // An ignored SIGXFSZ stays ignored across exec, so the write fails with EFBIG instead.
    const auto result = RunProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" compile", Cli.string()},
                                   ws.Root());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Stderr.find("/dst/a.mes\": "), std::string::npos) << result.Stderr;
    EXPECT_NE(result.Stderr.find("(error " + std::to_string(EFBIG) + ")\n"), std::string::npos) << result.Stderr;
    EXPECT_EQ(ws.ReadText("dst/a.mes"), "previous");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ws.Path("dst"))) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"a.mes"});
}

// A working folder, src or txt that is missing or no folder is an error that
// names it, not an empty batch.
TEST(CliFileErrors, AMissingFolderIsAnErrorNamingIt) {
    struct Case {
        const char* Command;
        const char* Remove;      // removed from the workspace
        bool ReplaceWithAFile;   // a plain file in its place
        const char* WorkFolder;  // -C argument relative to the workspace, or nullptr
        const char* Named;
        int ErrorNumber;
    };
    const Case cases[] = {
        {"decompile", "src", false, nullptr, "./src", ENOENT},
        {"check", "src", false, nullptr, "./src", ENOENT},
        {"compile", "txt", false, nullptr, "./txt", ENOENT},
        {"decompile", "src", true, nullptr, "./src", ENOTDIR},
        {"compile", "txt", true, nullptr, "./txt", ENOTDIR},
        {"decompile", nullptr, false, "absent", "absent", ENOENT},
        {"check", nullptr, false, "absent", "absent", ENOENT},
        {"compile", nullptr, false, "absent", "absent", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + c.Named);
        const Workspace ws;
        if (c.Remove != nullptr) std::filesystem::remove_all(ws.Path(c.Remove));
        if (c.ReplaceWithAFile) ws.WriteText(c.Remove, "");
        std::vector<std::string> arguments{c.Command};
        if (c.WorkFolder != nullptr) arguments.insert(arguments.end(), {"-C", c.WorkFolder});
        const auto result = RunProgram(Cli, arguments, ws.Root());
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(result.Stderr.find("\"" + std::string(c.Named) + "\": "), std::string::npos) << result.Stderr;
        EXPECT_NE(result.Stderr.find("(error " + std::to_string(c.ErrorNumber) + ")\n"), std::string::npos)
            << result.Stderr;
    }
}

// A FIFO or a device where a file is expected is an input/output error (EIO)
// naming it, never a wait for a writer or an endless read.
TEST(CliFileErrors, InputsThatAreNotFilesAreErrors) {
    if (testing_support::OnWindows) GTEST_SKIP() << "FIFOs and /dev/urandom are POSIX only";
#ifndef _WIN32
    struct Case {
        const char* Command;
        const char* Input;
        bool Fifo;  // else a symbolic link to /dev/urandom
    };
    const Case cases[] = {
        {"decompile", "src/a.mes", true},
        {"check", "src/a.mes", true},
        {"compile", "txt/a.txt", true},
        {"decompile", "src/u.mes", false},
        {"compile", "txt/u.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + c.Input);
        const Workspace ws;
        if (c.Fifo) {
            ASSERT_EQ(::mkfifo(ws.Path(c.Input).c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/urandom", ws.Path(c.Input));
        }
        const auto result = RunProgram(Cli, {c.Command}, ws.Root());
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(result.Stderr.find("/" + std::string(c.Input) + "\": "), std::string::npos) << result.Stderr;
        EXPECT_NE(result.Stderr.find("(error " + std::to_string(EIO) + ")\n"), std::string::npos) << result.Stderr;
    }
#endif
}

}  // namespace
