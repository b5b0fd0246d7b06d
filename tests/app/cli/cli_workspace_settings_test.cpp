// The folder remembers the setting its scripts were made with: decompile
// records it in scrivolt.ini, the other commands take it when told none, a
// command told otherwise says so first, and a file that cannot be understood
// stops every command before it writes anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/workspace.h"
#include "tools/message_generator/message_writer.h"

namespace {

using scrivolt::generator::Bytes;
using testing_support::RunProgram;
using testing_support::SplitLines;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

// Russian text that reads as such only with the ANSI shift.
Bytes RussianMes() {
    scrivolt::generator::MessageWriter writer(false, true);
    writer.OpenString();
    writer.Text(scrivolt::generator::Windows1251("Добро пожаловать"));
    writer.CloseString(0x80);
    const std::vector<Bytes> messages{writer.Take()};
    return scrivolt::generator::LayOutMesBlock(messages);
}

constexpr const char* Mismatch =
    "Внимание: скрипты этой папки декомпилированы с --ansi (так записано в scrivolt.ini), а команда запущена с "
    "--no-ansi; уберите этот ключ, и настройка возьмётся из scrivolt.ini";

TEST(CliWorkspaceSettings, TheSettingOfTheDecompileHoldsForEveryLaterCommand) {
    Workspace ws;
    ws.WriteFile("src/a.mes", RussianMes());
    ASSERT_EQ(RunProgram(Cli, {"decompile", "--ansi"}, ws.Root()).ExitCode, 0);
    EXPECT_NE(ws.ReadText("scrivolt.ini").find("\r\nansi = yes\r\n"), std::string::npos);

    // Told nothing, each command works with the shift, as the scripts were made.
    const auto compiled = RunProgram(Cli, {"compile"}, ws.Root());
    EXPECT_EQ(compiled.ExitCode, 0) << compiled.Stdout;
    EXPECT_EQ(ws.ReadFile("dst/a.mes"), RussianMes());
    EXPECT_EQ(RunProgram(Cli, {"check"}, ws.Root()).Stdout, "a.mes: identical\n");
    EXPECT_EQ(RunProgram(Cli, {"lint"}, ws.Root()).ExitCode, 0);
    const std::string script = ws.ReadText("txt/a.mes.txt");
    EXPECT_EQ(RunProgram(Cli, {"decompile"}, ws.Root()).ExitCode, 0);
    EXPECT_EQ(ws.ReadText("txt/a.mes.txt"), script);
    EXPECT_FALSE(ws.Exists("txt/a.mes.txt.bak"));

    // Told the other setting, compile and lint say so before anything else;
    // the compile writes nothing the game would show wrongly.
    for (const char* command : {"compile", "lint"}) {
        const auto told = RunProgram(Cli, {command, "--no-ansi"}, ws.Root());
        EXPECT_EQ(told.ExitCode, std::string(command) == "compile" ? 3 : 1) << told.Stdout;
        const auto lines = SplitLines(told.Stdout);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), Mismatch);
        EXPECT_NE(told.Stdout.find("[mode]"), std::string::npos) << told.Stdout;
    }
    EXPECT_EQ(ws.ReadFile("dst/a.mes"), RussianMes());

    // A decompile told the other setting records it.
    EXPECT_EQ(RunProgram(Cli, {"decompile", "--no-ansi"}, ws.Root()).ExitCode, 0);
    EXPECT_NE(ws.ReadText("scrivolt.ini").find("\r\nansi = no\r\n"), std::string::npos);
    EXPECT_TRUE(ws.Exists("txt/a.mes.txt.bak"));
    EXPECT_EQ(RunProgram(Cli, {"compile"}, ws.Root()).ExitCode, 0);
    EXPECT_EQ(ws.ReadFile("dst/a.mes"), RussianMes());
}

TEST(CliWorkspaceSettings, TheLintTakesItsWidthFromTheFile) {
    Workspace ws;
    ws.WriteFile("src/a.mes", RussianMes());
    ASSERT_EQ(RunProgram(Cli, {"decompile", "--ansi"}, ws.Root()).ExitCode, 0);
    std::string script = ws.ReadText("txt/a.mes.txt");
    script.insert(script.find("\r\n{/STR}"), " \xE4\xF0\xF3\xE3");  // " друг"
    ws.WriteText("txt/a.mes.txt", script);
    ws.WriteText("scrivolt.ini", "ansi = yes\r\nmax-width = 10\r\n");
    const auto warned = RunProgram(Cli, {"lint"}, ws.Root());
    EXPECT_EQ(warned.ExitCode, 0);
    EXPECT_NE(warned.Stdout.find("а предел max-width — 10"), std::string::npos) << warned.Stdout;
    // The command line's own width wins.
    const auto wide = RunProgram(Cli, {"lint", "--max-width", "40"}, ws.Root());
    EXPECT_EQ(wide.Stdout.find("[width]"), std::string::npos) << wide.Stdout;
}

TEST(CliWorkspaceSettings, AFileThatCannotBeUnderstoodStopsEveryCommand) {
    for (const char* command : {"decompile", "compile", "check", "lint"}) {
        SCOPED_TRACE(command);
        Workspace ws;
        ws.WriteFile("src/a.mes", RussianMes());
        ws.WriteText("txt/a.mes.txt", "{MES:0000}{/MES:0000}");
        ws.WriteText("scrivolt.ini", "ansi = da\r\n");
        const auto result = RunProgram(Cli, {command}, ws.Root());
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_EQ(result.Stderr,
                  "scrivolt-cli: scrivolt.ini, строка 1: у ansi значение «da»; напишите ansi = yes (скрипты с --ansi) "
                  "или ansi = no\n");
        EXPECT_TRUE(result.Stdout.empty());
        EXPECT_TRUE(std::filesystem::is_empty(ws.Path("dst")));
        EXPECT_EQ(ws.ReadText("txt/a.mes.txt"), "{MES:0000}{/MES:0000}");
    }
}

}  // namespace
