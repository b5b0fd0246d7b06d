// Message files and scripts are bytes: no platform may turn LF into CR LF or
// back, or stop reading at byte 1A.
#include <gtest/gtest.h>

#include "tests/app/cli/message_files.h"
#include "tests/support/run_program.h"
#include "tests/support/workspace.h"

namespace {

using cli_testing::Block;
using testing_support::HexBytes;
using testing_support::RunProgram;
using testing_support::ToHex;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

TEST(CliBinaryFiles, MessageBytesOneAAndLineEndsComeBackUnchanged) {
    Workspace ws;
    // Text codes 1A, 0D 0A, a lone 0A and 0D 0D 0A.
    const testing_support::Bytes mes =
        Block({"00 80 1A 0D 0A 0A 41 0D 0D 0A 1A 1A 41 FF FF 00 00 80", "00 80 0A 1A 41 FF FF 00 00 80"});
    ws.WriteFile("src/bytes.mes", mes);
    ASSERT_EQ(RunProgram(Cli, {"decompile"}, ws.Root()).ExitCode, 0);
    // CR LF where the decompiler writes line ends, no other CR or LF.
    EXPECT_EQ(ws.ReadText("txt/bytes.mes.txt"),
              "{MES:0002}{STR}\r\n:-**a--*::a\r\n{/STR}{@:0000}{STR}\r\n*:a\r\n{/STR}{@:0001}{/MES:0000}");
    ASSERT_EQ(RunProgram(Cli, {"compile"}, ws.Root()).ExitCode, 0);
    EXPECT_EQ(ToHex(ws.ReadFile("dst/bytes.mes")), ToHex(mes));
    const auto checked = RunProgram(Cli, {"check"}, ws.Root());
    EXPECT_EQ(checked.Stdout, "bytes.mes: identical\n");
}

TEST(CliBinaryFiles, ScriptBytesOneAAndLoneLineFeedsAreCompiledAsWritten) {
    Workspace ws;
    // 1A is a control code; within text CR is FF and LF is FD, so CR LF and a
    // lone LF give different bytes, and text after 1A is still read.
    ws.WriteText("txt/bytes.mes.txt", "{MES:0001}{STR}\r\nA\x1A" "B\r\nC\nD\r\n{/STR}{@:0000}{/MES:0000}");
    ASSERT_EQ(RunProgram(Cli, {"compile", "--force"}, ws.Root()).ExitCode, 0);
    EXPECT_EQ(ToHex(ws.ReadFile("dst/bytes.mes")), ToHex(Block({"00 80 21 FA 22 FF FD 23 FD 24 FF FF 00 80"})));
}

}  // namespace
