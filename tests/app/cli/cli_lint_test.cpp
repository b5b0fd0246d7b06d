// End-to-end tests of "scrivolt-cli lint": findings in the form editors
// read, sorted by script and place, the summary last, the exit status, and
// nothing written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/cli/message_files.h"
#include "tests/support/run_program.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"

namespace {

using cli_testing::Block;
using cli_testing::Container;
using testing_support::RunProgram;
using testing_support::SplitLines;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

// "Hello" and "World" in white: {MES:0001}{STR}{WHITE}, Hello, World, {/STR}{@:0000}{/MES:0001}.
const auto HelloWorld = [] { return Block({"00 80 FF 00 28 45 4C 4C 4F FF FD 37 4F 52 4C 44 FF FF 00 80"}); };

// A workspace whose src holds a.mes, b.mes and message_00.bin, decompiled by scrivolt-cli.
void Decompile(const Workspace& ws) {
    // Three files with one message apiece, so the summaries below count three scripts and "из 3"
    // messages. Both .mes files start out equal, which lets a test damage one and keep the other
    // as a plain neighbour.
    ws.WriteFile("src/a.mes", HelloWorld());
    ws.WriteFile("src/b.mes", HelloWorld());
    ws.WriteFile("src/message_00.bin", Container(Block({"00 80 FF F4 BF FF FF 00 00 80"})));
    ASSERT_EQ(RunProgram(Cli, {"decompile", "-C", ws.RootUtf8()}, "/").ExitCode, 0);
}

// Swaps the first occurrence only. The assertion on `from` matters: without it a script that no
// longer holds the text would stay unchanged, and a test expecting no findings could pass for the
// wrong reason.
void Replace(const Workspace& ws, const std::string& script, const std::string& from, const std::string& to) {
    std::string text = ws.ReadText("txt/" + script);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    ws.WriteText("txt/" + script, text.replace(at, from.size(), to));
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    // The order of directory_iterator is unspecified, so the names are sorted before two listings
    // are compared.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CliLint, UnchangedScriptsPassWithTheSummaryAlone) {
    Workspace ws;
    Decompile(ws);
    // Started from "/" with -C, so the workspace must come from the option and not from the
    // current folder; the other tests start lint inside the workspace instead.
    const auto result = RunProgram(Cli, {"lint", "-C", ws.RootUtf8()}, "/");
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(SplitLines(result.Stdout),
              (std::vector<std::string>{
                  "Проверено скриптов: 3, ошибок: 0, предупреждений: 0, сообщений не как в оригинале: 0 из 3"}));
    EXPECT_TRUE(result.Stderr.empty());
}

TEST(CliLint, FindingsComeByScriptAndPlaceThenTheSummaryAndWriteNothing) {
    Workspace ws;
    Decompile(ws);
    Replace(ws, "b.mes.txt", "World", "Wor {");               // an error on line 3
    Replace(ws, "b.mes.txt", "Hello", "Hello there");         // a warning on line 2
    Replace(ws, "a.mes.txt", "{WHITE}", "{WHITE}{GREY}");      // an error on line 1
    const auto before = FolderNames(ws.Path("txt"));
    const std::string script = ws.ReadText("txt/b.mes.txt");

    const auto result = RunProgram(Cli, {"lint"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    // Columns count from 1. {MES:0001}{STR}{WHITE} takes 10 + 5 + 7 = 22 characters, so {GREY}
    // starts at 23. "Hello there" is 11 wide against an original maximum of 5, and the warning
    // points at column 6, the first character beyond it.
    EXPECT_EQ(SplitLines(result.Stdout),
              (std::vector<std::string>{
                  "txt/a.mes.txt:1:23: error: {@:0000}: тег {GREY} компилятору неизвестен и пропадёт; проверьте его "
                  "написание, а «{» в тексте пишите «{{» [unknown-tag]",
                  "txt/b.mes.txt:2:6: warning: {@:0000}: строка шириной 11, а самая широкая строка этого блока в оригинале — 5; "
                  "перенесите часть текста на новую строку [width]",
                  "txt/b.mes.txt:3:5: error: {@:0000}: «{» не закрыт «}» в своей строке: одиночную скобку в тексте "
                  "пишите «{{», а тег закройте «}» в той же строке [brace]",
                  "Проверено скриптов: 3, ошибок: 2, предупреждений: 1, сообщений не как в оригинале: 2 из 3",
              }));
    EXPECT_EQ(FolderNames(ws.Path("txt")), before);
    EXPECT_EQ(ws.ReadText("txt/b.mes.txt"), script);
    EXPECT_TRUE(std::filesystem::is_empty(ws.Path("dst")));
}

TEST(CliLint, NamedScriptsOnlyAndWarningsFailOnlyWithWerror) {
    Workspace ws;
    Decompile(ws);
    // b gets a warning alone and a gets an unclosed brace, which is an error. The cases that name
    // just b can exit with 0 only if a is really left out.
    Replace(ws, "b.mes.txt", "Hello", "Hello there");
    Replace(ws, "a.mes.txt", "World", "World {");
    struct Case {
        std::vector<std::string> Arguments;
        int ExitCode;
        const char* FirstLine;
        // Rows that leave this out expect one script. The closing comma keeps "1" from also
        // matching a count such as 10.
        const char* Summary = "Проверено скриптов: 1,";
    };
    // --max-width takes the place of the original's width of 5: with 20 the 11 characters pass,
    // with 4 the finding moves to column 5. In the last row "World {" is 7 wide, so its width
    // warning at column 6 comes before the brace error at column 7, and that error gives the exit
    // status of 1.
    const Case cases[] = {
        {{"lint", "b.mes.txt"}, 0, "txt/b.mes.txt:2:6: warning: "},
        {{"lint", "txt/b.mes.txt", "--werror"}, 1, "txt/b.mes.txt:2:6: error: "},
        {{"lint", "--max-width", "20", "b.mes.txt"}, 0, "Проверено скриптов: 1, ошибок: 0"},
        {{"lint", "--max-width", "4", "b.mes.txt"}, 0, "txt/b.mes.txt:2:5: warning: {@:0000}: строка шириной 11, а предел max-width — 4"},
        // Named in any order, and twice: each once, by name.
        {{"lint", "b.mes.txt", "a.mes.txt", "txt/b.mes.txt"}, 1, "txt/a.mes.txt:3:6: warning: ", "Проверено скриптов: 2,"},
    };
    for (const Case& c : cases) {
        const auto result = RunProgram(Cli, c.Arguments, ws.Root());
        EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Arguments.back();
        const auto lines = SplitLines(result.Stdout);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.front().starts_with(c.FirstLine)) << lines.front();
        EXPECT_TRUE(lines.back().starts_with(c.Summary)) << lines.back();
    }
}

TEST(CliLint, BadUsageAndUnreadableFilesExitWithTwo) {
    Workspace ws;
    Decompile(ws);
    Workspace bare(false);
    struct Case {
        std::vector<std::string> Arguments;
        std::filesystem::path Folder;
        const char* ErrorHas;
    };
    // The last row gives an option of lint to another command, which must refuse it rather than
    // ignore it.
    const Case cases[] = {
        {{"lint", "none.mes.txt"}, ws.Root(), "none.mes.txt"},
        {{"lint"}, bare.Root(), "txt"},
        {{"lint", "--max-width", "wide"}, ws.Root(), "--max-width"},
        {{"check", "--werror"}, ws.Root(), "--werror"},
    };
    for (const Case& c : cases) {
        const auto result = RunProgram(Cli, c.Arguments, c.Folder);
        EXPECT_EQ(result.ExitCode, 2) << c.Arguments.back();
        EXPECT_NE(result.Stderr.find(c.ErrorHas), std::string::npos) << result.Stderr;
    }
}

// The lint keeps places in 32 bits: a script of 4 GiB or more is named as
// too large before any of it is read, by lint and by lint --fix alike, and
// is left as it was. The file is sparse, so the test costs no disk.
TEST(CliLint, AScriptOfFourGibibytesIsTooLargeAndNotRead) {
    if (testing_support::OnWindows) GTEST_SKIP() << "a file of 4 GiB is sparse only on the POSIX file systems";
    Workspace ws;
    Decompile(ws);
    // 2^32 is 4294967296, one more than the largest value 32 bits hold. The shift is done in
    // uintmax_t because shifting a 32-bit int that far is undefined.
    const std::uintmax_t tooLarge = std::uintmax_t{1} << 32;
    std::filesystem::resize_file(ws.Path("txt/a.mes.txt"), tooLarge);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"lint"}, std::vector<std::string>{"lint", "--fix"}}) {
        const auto result = RunProgram(Cli, arguments, ws.Root());
        EXPECT_EQ(result.ExitCode, 2) << arguments.back();
        // Not even the summary may appear, although the two other scripts could be linted.
        EXPECT_TRUE(result.Stdout.empty()) << result.Stdout;
        EXPECT_NE(result.Stderr.find("Cannot lint \""), std::string::npos) << result.Stderr;
        EXPECT_NE(result.Stderr.find("/txt/a.mes.txt\": "), std::string::npos) << result.Stderr;
        EXPECT_NE(result.Stderr.find("(error " + std::to_string(EFBIG) + ")\n"), std::string::npos) << result.Stderr;
    }
    // Checked after both runs, so neither may have cut or rewritten the file, and --fix may not
    // have made a backup of it.
    EXPECT_EQ(std::filesystem::file_size(ws.Path("txt/a.mes.txt")), tooLarge);
    EXPECT_FALSE(ws.Exists("txt/a.mes.txt.bak"));
}

}  // namespace
