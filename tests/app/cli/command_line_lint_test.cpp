/*
 * Checks how ParseCommandLine reads lint: the options that belong to it, the scripts named with it
 * and the arguments it has to refuse. A refused command line gives an empty result and a reason in
 * the error string, so tests assert on the result before they read its fields. Scripts come back
 * in one form, the path below txt with forward slashes, and the expected values are written in
 * that form rather than as typed.
 */
#include <gtest/gtest.h>

#include "app/cli/command_line.h"

namespace scrivolt {
namespace {

TEST(CommandLineLint, TakesScriptsByNameAndItsOwnOptions) {
    std::string error;
    // Scripts stand between the options here, so "work" and "36" must be taken as values of the
    // options before them and not as scripts.
    const auto line = ParseCommandLine({"lint", "--werror", "a.mes.txt", "-C", "work", "txt/b.mes.txt", "--max-width",
                                        "36", "txt\\c.mes.txt", "--ansi"},
                                       error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Command, CommandLine::Action::Lint);
    EXPECT_TRUE(line->WarningsAsErrors);
    EXPECT_EQ(line->AnsiShift, true);
    EXPECT_EQ(line->MaxWidth, 36u);
    EXPECT_EQ(line->WorkDir, "work");
    EXPECT_EQ(line->Scripts, (std::vector<std::string>{"a.mes.txt", "b.mes.txt", "c.mes.txt"}));

    const auto plain = ParseCommandLine({"lint"}, error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->WarningsAsErrors);
    EXPECT_FALSE(plain->Fix);
    EXPECT_TRUE(ParseCommandLine({"lint", "--fix", "--no-ansi"}, error)->Fix);
    EXPECT_FALSE(plain->MaxWidth);
    EXPECT_TRUE(plain->Scripts.empty());
}

// A script in a folder of txt is named by its path below txt, however given.
TEST(CommandLineLint, TakesAScriptByItsPathBelowTxt) {
    struct Case {
        const char* Argument;
        const char* Script;
    };
    // Everything up to and including txt is cut. Without txt in it, a relative path keeps its
    // folders, but an absolute one keeps only its file name.
    const Case cases[] = {
        {"msg/jp/a.mes.txt", "msg/jp/a.mes.txt"},
        {"txt/msg/jp/a.mes.txt", "msg/jp/a.mes.txt"},
        {"txt\\msg\\jp\\a.mes.txt", "msg/jp/a.mes.txt"},
        {"/home/me/work/txt/msg/a.mes.txt", "msg/a.mes.txt"},
        {"../work/txt/a.mes.txt", "a.mes.txt"},
        {"/elsewhere/a.mes.txt", "a.mes.txt"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto line = ParseCommandLine({"lint", c.Argument}, error);
        ASSERT_TRUE(line) << c.Argument << ": " << error;
        EXPECT_EQ(line->Scripts, (std::vector<std::string>{c.Script})) << c.Argument;
    }
    // Refused are a step up with "..", an empty step between two slashes, and a path that ends
    // without a file name.
    for (const char* bad : {"txt/../../etc/a.txt", "txt/msg//a.mes.txt", "msg/"}) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine({"export", bad}, error)) << bad;
    }
}

TEST(CommandLineLint, RejectsWhatLintCannotUse) {
    // The width must be a number above zero, and an option or script given to a command that does
    // not take it is an error.
    const std::vector<std::vector<std::string>> bad = {
        {"lint", "--max-width"},      {"lint", "--max-width", "0"}, {"lint", "--max-width", "-3"},
        {"lint", "--max-width", "x"}, {"compile", "--werror"},     {"check", "--max-width", "30"},
        {"lint", "txt/"},             {"compile", "a.mes.txt"},
    };
    for (const auto& arguments : bad) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(arguments, error)) << arguments.back();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace scrivolt
