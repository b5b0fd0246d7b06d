// End-to-end tests of "scrivolt-cli compile" on small workspaces.
#include <gtest/gtest.h>

#include "format/message_format.h"
#include "tests/support/run_program.h"
#include "tests/support/workspace.h"

namespace {

using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::RunProgram;
using testing_support::SplitLines;
using testing_support::ToHex;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

// One block with one message: count, table entry, filler, then the message.
Bytes OneMessageBlock(std::string_view message) {
    // The table entry 2A counts 16-bit words: 42 words are 84 bytes, these 4 plus 80 of filler. It
    // holds for a single message only, as a second table entry would push the text further back.
    Bytes file = HexBytes("01 00 2A 00");
    file.insert(file.end(), scrivolt::format::FillerBlock.begin(), scrivolt::format::FillerBlock.end());
    for (const auto b : HexBytes(message)) file.push_back(b);
    return file;
}

TEST(CliCompile, CompilesTheWorkspaceAndLogsEachLine) {
    Workspace ws;
    // {/MES:0001} counts the one tag {RED}. {FOO} stands after the closing marker, so it is
    // neither logged as unknown nor compiled.
    ws.WriteText("txt/menu.mes.txt", "{MES:0001}{STR}{RED}\r\n\xC0\r\n{/STR}{@:0000}{/MES:0001}{FOO}");
    const auto result = RunProgram(Cli, {"compile", "--force", "-C", ws.RootUtf8()}, "/");
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(SplitLines(result.Stdout),
              (std::vector<std::string>{"Компиляция...", "MENU.MES", "Размер (ориг/всего): 1/1", "...всё."}));
    // FF 02 is {RED}, and C0 becomes A0 without the ANSI shift. The string's five bytes FF 02 A0
    // FF FF are odd in number, so one 00 pads them before the end word 00 80.
    EXPECT_EQ(ToHex(ws.ReadFile("dst/menu.mes")), ToHex(OneMessageBlock("00 80 FF 02 A0 FF FF 00 00 80")));
    EXPECT_TRUE(result.Stderr.empty());
}

TEST(CliCompile, AppliesTheAnsiShiftInTheCurrentFolder) {
    Workspace ws;
    ws.WriteText("txt/menu.mes.txt", "{MES:0001}{STR}\r\n\xC0\r\n{/STR}{@:0000}{/MES:0000}");
    const auto result = RunProgram(Cli, {"compile", "--ansi"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    // The same letter C0 that gives A0 without --ansi gives 60 here.
    EXPECT_EQ(ToHex(ws.ReadFile("dst/menu.mes")), ToHex(OneMessageBlock("00 80 60 FF FF 00 00 80")));
}

TEST(CliCompile, LogLinesWithScriptTextAreValidUtf8) {
    Workspace ws;
    // The tag's name is in Windows-1251 bytes, which the log has to convert. The second {MES:0001}
    // comes while a block is still open: it is reported, but the sizes stay 0/0 and the exit code
    // 0.
    ws.WriteText("txt/a.mes.txt", "{MES:0000}{\xCA\xEE\xF2}{MES:0001}{/MES:0000}");
    const auto result = RunProgram(Cli, {"compile", "--force"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(SplitLines(result.Stdout),
              (std::vector<std::string>{"Компиляция...", "A.MES", "Такого не знаю: {Кот}, проверяй исходник!",
                                        "Хм... Неожиданно {MES:0001}!", "Размер (ориг/всего): 0/0", "...всё."}));
}

TEST(CliCompile, AConversionErrorExitsWithOneAndNamesTheField) {
    Workspace ws;
    ws.WriteText("txt/a.mes.txt", "{MES:0001}{STR}\r\n{ VAR:\xC0\xC1}");
    ws.WriteText("txt/b.mes.txt", "{MES:0000}{/MES:0000}");
    const auto result = RunProgram(Cli, {"compile", "--force"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Stderr, "txt/a.mes.txt:2:6: '$:А' is not a valid integer value\n");
    EXPECT_EQ(SplitLines(result.Stdout), (std::vector<std::string>{"Компиляция...", "A.MES"}));
    // Unlike a count mismatch, this error ends the batch: b.mes.txt is valid, yet it is never
    // reached.
    EXPECT_FALSE(ws.Exists("dst/a.mes"));
    EXPECT_FALSE(ws.Exists("dst/b.mes"));
}

TEST(CliCompile, AMissingDstFolderIsCreated) {
    Workspace ws;
    ws.WriteText("txt/a.mes.txt", "{MES:0000}{/MES:0000}");
    std::filesystem::remove(ws.Path("dst"));
    const auto result = RunProgram(Cli, {"compile"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_TRUE(ws.Exists("dst/a.mes"));
}

// 3: the batch ran to its end, but a script's counts did not match its
// markers, or its output was too large to read back (and was not written);
// without --force the lint refuses such a script first, with the same status.
TEST(CliCompile, ExitsWithThreeAfterACountMismatchOrABlockTooLarge) {
    struct Case {
        const char* Label;
        std::string Script;
        int ExitCode;
    };
    // In "too large" the second message would start at byte 86 + 140006 = 140092, which is word
    // 70046 and more than a 16-bit table entry can hold (65535). The long text must come first,
    // since only the start of a later message overflows.
    const Case cases[] = {
        {"clean", "{MES:0001}{STR}\r\nA\r\n{/STR}{@:0000}{/MES:0000}", 0},
        {"message count", "{MES:0002}{STR}\r\nA\r\n{/STR}{@:0000}{/MES:0000}", 3},
        {"block count", "{BIN:0002}{MES:0000}{/MES:0000}{/BIN}", 3},
        {"counted tags", "{MES:0001}{STR}\r\n{RED}A\r\n{/STR}{@:0000}{/MES:0002}", 3},
        {"too large", "{MES:0002}{STR}\r\n" + std::string(140000, 'A') +
                          "\r\n{/STR}{@:0000}{STR}\r\nB\r\n{/STR}{@:0001}{/MES:0000}",
         3},
    };
    for (const auto& c : cases) {
        for (const bool force : {true, false}) {
            SCOPED_TRACE(std::string(c.Label) + (force ? " --force" : ""));
            // A new folder for each run, so that a dst/b.mes left by an earlier one cannot satisfy
            // the check below.
            Workspace ws;
            ws.WriteText("txt/a.mes.txt", c.Script);
            ws.WriteText("txt/b.mes.txt", "{MES:0000}{/MES:0000}");
            std::vector<std::string> arguments{"compile"};
            if (force) arguments.emplace_back("--force");
            const auto result = RunProgram(Cli, arguments, ws.Root());
            EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Stdout;
            EXPECT_EQ(SplitLines(result.Stdout).back(), "...всё.");
            // b.mes.txt sorts after the faulty script, so its output shows that the batch went on.
            EXPECT_TRUE(ws.Exists("dst/b.mes"));
        }
    }
}

}  // namespace
