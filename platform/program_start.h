#pragma once
// Programs started for the user, beside this one and not waited for: an
// editor named by the user's own command line, or the desktop's default
// program for a file. No shell is involved, so no name in the arguments can
// change what runs.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The words of `commandLine` (UTF-8) as the platform splits a command line:
// on Windows as CommandLineToArgvW does, elsewhere as a shell quotes words
// (blanks separate them; '…' keeps everything, "…" everything but \" \\ \$
// \`, a backslash outside quotes the next character), with no expansion of
// any kind. Blank: no words. An unclosed quote raises std::invalid_argument.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts `arguments[0]`, looked up as the system looks up a command, with
// `arguments` (UTF-8, each passed as one argument) and returns once it has
// started. A program that cannot be started raises FileError("start") with
// the system's error number. On Windows a batch file (.bat, .cmd) is refused
// with ENOEXEC: cmd.exe would read its arguments as commands.
void StartProgram(const std::vector<std::string>& arguments);

// Opens `file` with the program the desktop opens its kind of file with
// ("open" on Windows, xdg-open elsewhere) and returns once that has started.
// Raises FileError("open") as StartProgram does.
void OpenWithDefaultProgram(const std::filesystem::path& file);

}  // namespace platform
