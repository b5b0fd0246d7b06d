/*
 * Checks ParseCommandLine over the commands: options before or after the command, the values that
 * stand for options not given, and usage that must be refused. The error string is an output that
 * tests reuse from call to call, so it is read only where a parse has failed or an assertion
 * prints it. Fields hold what was typed or a default.
 */
#include <gtest/gtest.h>

#include "app/cli/command_line.h"

namespace scrivolt {
namespace {

TEST(CommandLineParsing, AcceptsCommandsAndOptionsInAnyOrder) {
    std::string error;
    auto line = ParseCommandLine({"--ansi", "decompile", "-C", "work"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Command, CommandLine::Action::Decompile);
    EXPECT_EQ(line->AnsiShift, true);
    EXPECT_EQ(line->WorkDir, "work");

    line = ParseCommandLine({"compile"}, error);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Command, CommandLine::Action::Compile);
    // Empty means neither key was given, which must stay distinct from the false of --no-ansi
    // below.
    EXPECT_EQ(line->AnsiShift, std::nullopt);
    EXPECT_EQ(line->WorkDir, ".");

    line = ParseCommandLine({"check", "-j", "4"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Jobs, 4u);
    EXPECT_EQ(ParseCommandLine({"-j1", "compile"}, error)->Jobs, 1u);
    // Zero stands for no -j at all; it cannot be typed, since "-j 0" and "-j0" are refused below.
    EXPECT_EQ(ParseCommandLine({"compile"}, error)->Jobs, 0u);

    line = ParseCommandLine({"compile", "--no-ansi", "--force"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->AnsiShift, false);
    EXPECT_TRUE(line->Force);
    EXPECT_FALSE(ParseCommandLine({"compile"}, error)->Force);

    line = ParseCommandLine({"check", "--help"}, error);
    ASSERT_TRUE(line);
    // Help replaces the command named before it.
    EXPECT_EQ(line->Command, CommandLine::Action::Help);
}

TEST(CommandLineParsing, ExportTakesScriptsAndImportTakesPoFiles) {
    std::string error;
    auto line = ParseCommandLine({"export", "txt/a.mes.txt", "--ansi", "b.mes.txt"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Command, CommandLine::Action::Export);
    EXPECT_EQ(line->Scripts, (std::vector<std::string>{"a.mes.txt", "b.mes.txt"}));
    line = ParseCommandLine({"import", "po/a.mes.po", "-C", "w"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Command, CommandLine::Action::Import);
    // Unlike a script, a PO file keeps its path as typed, folder included.
    EXPECT_EQ(line->PoFiles, (std::vector<std::string>{"po/a.mes.po"}));
    EXPECT_TRUE(line->Scripts.empty());
    line = ParseCommandLine({"status", "--no-ansi"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Command, CommandLine::Action::Status);
}

TEST(CommandLineParsing, RejectsBadUsage) {
    // A job count must be read to its end, so "4x" fails like "x", and 257 is too many. Two
    // commands, or both ANSI keys together, contradict each other.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"frobnicate"}, {"decompile", "-C"}, {"decompile", "--fast"}, {"decompile", "compile"},
        {"decompile", "-j"}, {"decompile", "-j", "0"}, {"decompile", "-j", "x"}, {"decompile", "-j", "4x"},
        {"decompile", "-j", "-2"}, {"decompile", "-j", "257"}, {"decompile", "-j0"},
        {"compile", "--ansi", "--no-ansi"}, {"decompile", "--force"}, {"lint", "--force"}, {"compile", "--fix"},
        {"status", "a.mes.txt"}, {"export", "--fix"}, {"import", "--werror"}, {"status", "--force"},
    };
    for (const auto& arguments : bad) {
        // Fresh for each case, so that a reason left by the case before cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(ParseCommandLine(arguments, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace scrivolt
