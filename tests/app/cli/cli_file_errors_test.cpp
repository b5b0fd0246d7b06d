// Input and output failures of scrivolt-cli: exit code 1, the file named in
// UTF-8 with "/" between folders, and the same errno-style number on every
// platform.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "tests/app/cli/message_files.h"
#include "tests/support/run_program.h"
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
        {"no dst folder", "compile",
         [&](const Workspace& ws) {
             ws.WriteText("txt/Глава.mes.txt", script);
             std::filesystem::remove(ws.Path("dst"));
         },
         "dst/Глава.mes", ENOENT},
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

// No src folder is no error: the batches find no files, as in an empty one.
TEST(CliFileErrors, AMissingSourceFolderFindsNothing) {
    const Workspace ws(false);
    const auto decompiled = RunProgram(Cli, {"decompile"}, ws.Root());
    EXPECT_EQ(decompiled.ExitCode, 0);
    EXPECT_EQ(decompiled.Stdout, "Декомпиляция...\nНет MES файлов!\nНет BIN файлов!\n...всё.\n");
    const auto checked = RunProgram(Cli, {"check"}, ws.Root());
    EXPECT_EQ(checked.ExitCode, 0);
    EXPECT_EQ(checked.Stdout, "no message files in ./src\n");
    EXPECT_TRUE(checked.Stderr.empty());
}

}  // namespace
