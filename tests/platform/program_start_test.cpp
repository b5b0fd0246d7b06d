// Programs started for the user: a command line split as the platform splits
// one, and every argument reaching the program as it was given, with no shell.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_error.h"
#include "platform/program_start.h"
#include "platform/utf8_path.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"

namespace {

using Words = std::vector<std::string>;

// The expected lists differ where the rules do: a POSIX shell takes single quotes as quotes and a
// backslash before a blank as an escape, while Windows takes both as ordinary characters. Neither
// list expands $(rm) or the backquotes.
TEST(SplitCommandLine, SplitsAsThePlatformDoes) {
    struct Case {
        const char* Line;
        Words Posix;
        Words Windows;
    };
    const Case cases[] = {
        {"", {}, {}},
        {" \t ", {}, {}},
        {"ed  -n5\tfile", {"ed", "-n5", "file"}, {"ed", "-n5", "file"}},
        {R"("C:\Program Files\ed.exe" "a b")", {R"(C:\Program Files\ed.exe)", "a b"},
         {R"(C:\Program Files\ed.exe)", "a b"}},
        {R"(ed 'a "b' c)", {"ed", R"(a "b)", "c"}, {"ed", "'a", "b' c"}},
        {R"(ed "a\"b" c\ d)", {"ed", R"(a"b)", "c d"}, {"ed", R"(a"b)", R"(c\)", "d"}},
        {R"(ed a\\"b c")", {"ed", R"(a\b c)"}, {"ed", R"(a\b c)"}},
        {R"(ed "" x)", {"ed", "", "x"}, {"ed", "", "x"}},
        {"ed $(rm) `x` ;|&", {"ed", "$(rm)", "`x`", ";|&"}, {"ed", "$(rm)", "`x`", ";|&"}},
        {"ed «мой файл»", {"ed", "«мой", "файл»"}, {"ed", "«мой", "файл»"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(platform::SplitCommandLine(c.Line), testing_support::OnWindows ? c.Windows : c.Posix);
    }
}

// A shell refuses an unclosed quote; Windows reads to the end of the line.
TEST(SplitCommandLine, AnUnclosedQuoteIsNoCommandWhereAShellSaysSo) {
    struct Case {
        const char* Line;
        std::size_t WindowsWords;
    };
    // On Windows the open double quote holds a b together, so there are two words; the single
    // quote means nothing there, so ed, 'a and b are three.
    for (const Case c : {Case{"ed \"a b", 2}, Case{"ed 'a b", 3}}) {
        SCOPED_TRACE(c.Line);
        if (testing_support::OnWindows) EXPECT_EQ(platform::SplitCommandLine(c.Line).size(), c.WindowsWords);
        else EXPECT_THROW(platform::SplitCommandLine(c.Line), std::invalid_argument);
    }
}

// Polls, since StartProgram gives this test no sign that the program has done its work. 3000 tries
// of 10 ms make about 30 seconds; if the file never appears, the stream does not open and the
// result is an empty string, which the caller's comparison reports.
std::string WaitForText(const std::filesystem::path& file) {
    for (int tries = 0; tries < 3000 && !std::filesystem::exists(file); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each argument arrives whole: blanks, quotes, backslashes before a quote
// and at the end, shell characters, Cyrillic and an empty one.
TEST(StartProgram, PassesEveryArgumentAsItIs) {
    const testing_support::Workspace folder(false);
    const std::filesystem::path out = folder.Path("arguments");
    const Words arguments{"plain", "a b", R"(q"uote)", R"(back\slash\)", R"(tail\\")", "$(rm -rf x); `y` | z &",
                          "мой файл.txt", ""};
    // The recording program is given the path of its output file first; the arguments that follow
    // are the ones expected back.
    Words command{SCRIVOLT_RECORD_ARGUMENTS, platform::PathToUtf8(out)};
    command.insert(command.end(), arguments.begin(), arguments.end());

    platform::StartProgram(command);

    std::string expected;
    // A line end after each argument makes the last, empty one count: if it were dropped, the text
    // would be one line end short.
    for (const std::string& argument : arguments) expected += argument + "\n";
    EXPECT_EQ(WaitForText(out), expected);
}

TEST(StartProgram, AProgramThatCannotBeStartedIsAnErrorWithItsNumber) {
    const testing_support::Workspace folder(false);
    // The file has to exist, so that the error expected on Windows is ENOEXEC for a batch file and
    // not ENOENT for a missing one.
    folder.WriteText("editor.CMD", "@echo off\r\n");
    struct Case {
        std::string Program;
        int Error;
    };
    std::vector<Case> cases{{"no-such-program-for-scrivolt", ENOENT}};
    // cmd.exe would take "a&b.txt" for two commands.
    if (testing_support::OnWindows) cases.push_back({platform::PathToUtf8(folder.Path("editor.CMD")), ENOEXEC});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Program);
        try {
            platform::StartProgram({c.Program, "a&b.txt"});
            ADD_FAILURE() << "started";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.ErrorNumber(), c.Error);
        }
    }
}

}  // namespace
