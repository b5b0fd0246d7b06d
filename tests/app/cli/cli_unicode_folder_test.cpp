// scrivolt-cli in working folders and on message files whose names have
// spaces and letters beyond ASCII: names travel as UTF-8 through the command
// line, the folder search, the file calls and the log.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/cli/message_files.h"
#include "tests/support/run_program.h"
#include "tests/support/workspace.h"

namespace {

using cli_testing::Block;
using cli_testing::Container;
using testing_support::Bytes;
using testing_support::RunProgram;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

class CliUnicodeFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(CliUnicodeFolder, DecompilesCompilesAndChecksFilesWithCyrillicNames) {
    const Workspace ws(GetParam(), true);
    const Bytes mes = Block({"00 80 28 45 4C 4C 4F FF FF 00 00 80"});
    const Bytes bin = Container(Block({"00 80 FF F4 BF FF FF 00 00 80"}));
    ws.WriteFile("src/Глава 1.mes", mes);
    ws.WriteFile("src/message_Ω.bin", bin);

    // Named with -C from elsewhere; the log is UTF-8 with LF, as on Linux.
    const auto decompiled = RunProgram(Cli, {"decompile", "-C", ws.RootUtf8()}, "/");
    EXPECT_EQ(decompiled.ExitCode, 0) << decompiled.Stderr;
    // Only Latin letters are raised to capitals in the log.
    EXPECT_EQ(decompiled.Stdout, "Декомпиляция...\nГлава 1.MES\nРазмер: 1\nMESSAGE_Ω.BIN\nРазмер: 1\n...всё.\n");
    EXPECT_EQ(ws.ReadText("txt/Глава 1.mes.txt"), "{MES:0001}{STR}\r\nHello\r\n{/STR}{@:0000}{/MES:0000}");
    EXPECT_TRUE(ws.Exists("txt/message_Ω.bin.txt"));

    // Started inside the folder: the current folder's name is the Unicode one.
    const auto compiled = RunProgram(Cli, {"compile"}, ws.Root());
    EXPECT_EQ(compiled.ExitCode, 0) << compiled.Stderr;
    EXPECT_EQ(compiled.Stdout,
              "Компиляция...\nMESSAGE_Ω.BIN\nРазмер (ориг/всего): 1/1\nГлава 1.MES\nРазмер (ориг/всего): 1/1\n...всё.\n");
    EXPECT_EQ(ws.ReadFile("dst/Глава 1.mes"), mes);
    EXPECT_EQ(ws.ReadFile("dst/message_Ω.bin"), bin);

    // A trailing separator: on Windows a backslash before the closing quote
    // of the quoted argument, which must stay one backslash.
    const std::string withSeparator = ws.RootUtf8() + std::string(1, std::filesystem::path::preferred_separator);
    const auto checked = RunProgram(Cli, {"check", "-C", withSeparator}, "/");
    EXPECT_EQ(checked.ExitCode, 0) << checked.Stderr;
    EXPECT_EQ(checked.Stdout, "Глава 1.mes: identical\nmessage_Ω.bin: identical\n");
}

TEST_P(CliUnicodeFolder, NamesTheFolderInUtf8WhenThereIsNothingToCheck) {
    const Workspace ws(GetParam(), true);
    const auto result = RunProgram(Cli, {"check", "-C", ws.RootUtf8()}, "/");
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(result.Stdout, "no message files in " + testing_support::GenericUtf8(ws.Path("src")) + "\n");
}

TEST_P(CliUnicodeFolder, AnErrorNamesTheFileInUtf8WithItsErrorNumber) {
    const Workspace ws(GetParam(), true);
    std::filesystem::create_directory(ws.Path("src/Папка.mes"));
    const auto result = RunProgram(Cli, {"check", "-C", ws.RootUtf8()}, "/");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Stderr.find("\"" + testing_support::GenericUtf8(ws.Path("src/Папка.mes")) + "\""),
              std::string::npos)
        << result.Stderr;
    EXPECT_NE(result.Stderr.find("(error 21)"), std::string::npos) << result.Stderr;
}

// The usage error repeats an unknown command, so it shows each argument as the
// program received it: quotes, backslashes, blanks and letters beyond ASCII.
TEST(CliArguments, ReachTheProgramUnchanged) {
    const Workspace ws(false);
    for (const std::string argument : {"", "a b", "a\"b", "a\\\"b", "tail\\", "two\\\\ \\\\", "tab\there",
                                       "Перевод \"с\" кавычками\\", "Ωμέγα"}) {
        SCOPED_TRACE(argument);
        const auto result = RunProgram(Cli, {argument, "--ansi"}, ws.Root());
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_EQ(result.Stderr.substr(0, result.Stderr.find('\n')), "scrivolt-cli: unknown command '" + argument + "'");
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, CliUnicodeFolder, ::testing::Values("Перевод с пробелом", "Папка Ωμέγα"),
                         [](const auto& info) { return info.index == 0 ? "CyrillicWithSpaces" : "GreekAndCyrillic"; });

}  // namespace
