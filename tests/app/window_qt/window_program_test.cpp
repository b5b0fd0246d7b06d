// scrivolt on Linux started as a user starts it: the help and the version on
// standard output, bad usage, and no display, each with its exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_controller/window_arguments.h"
#include "tests/support/run_program.h"
#include "tests/support/workspace.h"

namespace {

using testing_support::RunProgram;
using testing_support::Workspace;

// The window program with `arguments`, with no display at all.
testing_support::ProgramResult RunWithoutDisplay(const std::vector<std::string>& arguments) {
    Workspace workspace;
    std::vector<std::string> command{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", SCRIVOLT_WINDOW_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram("/usr/bin/env", command, workspace.Root());
}

TEST(WindowProgramTest, AnswersLikeAProgramWithoutOpeningAWindow) {
    const std::string help = scrivolt::WindowHelpText();
    struct Case {
        std::vector<std::string> Arguments;
        int ExitCode;
        std::string Stdout;
        std::string Stderr;
    };
    const Case cases[] = {
        {{"--help"}, 0, help, ""},
        {{"-h"}, 0, help, ""},
        {{"--version"}, 0, "Scrivolt 1.1.0.0\n", ""},
        {{"--frobnicate"}, 2, "", "Неизвестный ключ «--frobnicate».\n" + help},
        {{"/nonexistent/перевод"}, 2, "", "Папки /nonexistent/перевод нет (или это не папка): укажите папку перевода, в которой лежит src.\n"},
        // Not Qt's abort with a core dump.
        {{}, 1, "", "no display: set DISPLAY, or use scrivolt-cli\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.empty() ? "(none)" : c.Arguments.front());
        const auto result = RunWithoutDisplay(c.Arguments);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(result.Stdout, c.Stdout);
        EXPECT_EQ(result.Stderr, c.Stderr);
    }
}

}  // namespace
