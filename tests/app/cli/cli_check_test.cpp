// End-to-end tests of "scrivolt-cli check": decompile and compile in memory,
// compare, write nothing.
#include <gtest/gtest.h>

#include "tests/app/cli/message_files.h"
#include "tests/support/run_program.h"
#include "tests/support/workspace.h"

namespace {

using cli_testing::Block;
using cli_testing::Container;
using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::RunProgram;
using testing_support::SplitLines;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

TEST(CliCheck, ReportsEveryFileIdenticalAndWritesNothing) {
    Workspace ws;
    ws.WriteFile("src/b.mes", Block({"00 80 FF 00 28 45 4C 4C 4F FF FD 37 4F 52 4C 44 FF FF 00 80", ""}));
    ws.WriteFile("src/a.mes", Block({"12 34 FF FF 00 80"}));
    ws.WriteFile("src/message_00.bin", Container(Block({"00 80 FF F4 BF FF FF 00 00 80"})));
    ws.WriteFile("src/other.bin", HexBytes("00"));
    const auto result = RunProgram(Cli, {"check", "-C", ws.RootUtf8()}, "/");
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(SplitLines(result.Stdout),
              (std::vector<std::string>{"a.mes: identical", "b.mes: identical", "message_00.bin: identical"}));
    EXPECT_TRUE(result.Stderr.empty());
    EXPECT_TRUE(std::filesystem::is_empty(ws.Path("txt")));
    EXPECT_TRUE(std::filesystem::is_empty(ws.Path("dst")));
}

TEST(CliCheck, ReportsTheFirstDifferenceWithItsBlockAndMessage) {
    Workspace ws;
    // FF F4 in a .mes file comes back as FF F9: message 1, at 84 + 10 + 3.
    ws.WriteFile("src/opt.mes", Block({"00 80 21 FF FF 00 00 80", "00 80 FF F4 21 FF FF 00 00 80"}));
    // Bytes after the last end word are skipped by the decompiler: the size differs.
    ws.WriteFile("src/tail.mes", Block({"00 80 21 FF FF 00 00 80 00 00"}));
    // A filler that is not ours: the block's header differs.
    Bytes foreign = Block({"00 80 21 FF FF 00 00 80"});
    foreign[10] ^= 0xFF;
    ws.WriteFile("src/foreign.mes", foreign);
    // FF FA in a container comes back as FF F0: block 0 at 16, message 0 at 16 + 84.
    ws.WriteFile("src/message_01.bin", Container(Block({"00 80 FF FA FF FF 00 80"})));
    const auto result = RunProgram(Cli, {"check", "--ansi"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(SplitLines(result.Stdout),
              (std::vector<std::string>{
                  "foreign.mes: differs at offset 0xA (block 0, header)",
                  "opt.mes: differs at offset 0x61 (block 0, message 1)",
                  "tail.mes: differs at offset 0x5C (block 0, message 0), original 94 bytes, compiled 92 bytes",
                  "message_01.bin: differs at offset 0x67 (block 0, message 0)",
              }));
}

TEST(CliCheck, NoMessageFilesIsReportedAndPasses) {
    Workspace ws;
    const auto result = RunProgram(Cli, {"check"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(SplitLines(result.Stdout), (std::vector<std::string>{"no message files in ./src"}));
}

TEST(CliCheck, AnInputErrorExitsWithOne) {
    Workspace ws;
    std::filesystem::create_directory(ws.Path("src/folder.mes"));
    const auto result = RunProgram(Cli, {"check"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Stderr.find("src/folder.mes"), std::string::npos) << result.Stderr;
}

}  // namespace
