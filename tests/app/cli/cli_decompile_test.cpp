// End-to-end tests of "scrivolt-cli decompile" on small workspaces.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/workspace.h"

namespace {

using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::RunProgram;
using testing_support::SplitLines;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

// A .mes file whose one message holds the code 60: "\x80" plainly, "А" (C0) with the shift.
Bytes ShiftedLetterMes() {
    Bytes file = HexBytes("01 00 2A 00");
    file.resize(84, 0);
    for (const auto b : HexBytes("00 80 FF 05 60 FF FF 00 00 80")) file.push_back(b);
    return file;
}

TEST(CliDecompile, DecompilesTheWorkspaceAndLogsEachLine) {
    Workspace ws;
    ws.WriteFile("src/menu.mes", ShiftedLetterMes());
    // A container with no blocks: it logs only its name, without a size line, and still gets a
    // script with an empty {BIN:0000} pair.
    ws.WriteFile("src/message_00.bin", HexBytes("00 00 00 00"));
    const auto result = RunProgram(Cli, {"decompile", "-C", ws.RootUtf8()}, "/");
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    // The unknown tag is reported but is no failure: it is kept in the script as {FF05}, and the
    // exit code stays 0.
    EXPECT_EQ(SplitLines(result.Stdout),
              (std::vector<std::string>{"Декомпиляция...", "MENU.MES", "0: Получен неизвестный тег {FF05}, бывает...",
                                        "Размер: 1", "MESSAGE_00.BIN", "...всё."}));
    EXPECT_EQ(ws.ReadText("txt/menu.mes.txt"), "{MES:0001}{STR}{FF05}\r\n\x80\r\n{/STR}{@:0000}{/MES:0000}");
    EXPECT_EQ(ws.ReadText("txt/message_00.bin.txt"), "{BIN:0000}{/BIN}");
    EXPECT_TRUE(result.Stderr.empty());
}

TEST(CliDecompile, WorksInTheCurrentFolderAndAppliesTheAnsiShift) {
    Workspace ws;
    ws.WriteFile("src/menu.mes", ShiftedLetterMes());
    // No -C here, so the folders are found from the current one. The shift adds 40 (hex) to the
    // plain result: 80 becomes C0.
    const auto result = RunProgram(Cli, {"decompile", "--ansi"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(ws.ReadText("txt/menu.mes.txt"), "{MES:0001}{STR}{FF05}\r\n\xC0\r\n{/STR}{@:0000}{/MES:0000}");
}

TEST(CliDecompile, AnInputOutputErrorExitsWithOneAndNamesTheFile) {
    Workspace ws;
    ws.WriteFile("src/menu.mes", ShiftedLetterMes());
    std::filesystem::remove(ws.Path("txt"));
    const auto result = RunProgram(Cli, {"decompile"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 1);
    // The name is logged before the output fails, and the closing "...всё." never comes.
    EXPECT_EQ(SplitLines(result.Stdout), (std::vector<std::string>{"Декомпиляция...", "MENU.MES"}));
    EXPECT_NE(result.Stderr.find("txt/menu.mes.txt"), std::string::npos) << result.Stderr;
    EXPECT_NE(result.Stderr.find("No such file or directory (error 2)"), std::string::npos) << result.Stderr;
}

// The four bad calls are no command, an unknown command, -C without its folder and an unknown
// option. Usage goes to standard error for these, but to standard output when asked for with
// --help.
TEST(CliDecompile, BadUsageExitsWithTwoAndHelpExitsWithZero) {
    Workspace ws;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"decompyle"}, {"decompile", "-C"}, {"decompile", "--verbose"}}) {
        const auto result = RunProgram(Cli, arguments, ws.Root());
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_NE(result.Stderr.find("Usage: scrivolt-cli"), std::string::npos);
        EXPECT_TRUE(result.Stdout.empty());
    }
    const auto help = RunProgram(Cli, {"--help"}, ws.Root());
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Stdout.find("Usage: scrivolt-cli"), std::string::npos);
    EXPECT_FALSE(ws.Exists("txt/menu.mes.txt"));
}

}  // namespace
