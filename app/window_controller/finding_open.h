#pragma once
// Opens the script a finding's line names, at that line: in the user's editor
// or with the system's default program for the script.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivolt {

// The program and its arguments for `editorCommand` (split as the platform
// splits a command line) with "{file}" and "{line}" replaced inside each
// argument; the file goes last when no argument names it. Empty for a blank
// command. A command that cannot be split raises std::invalid_argument.
std::vector<std::string> EditorArguments(std::string_view editorCommand, std::string_view file, std::size_t line);

// For a finding's line of the log: starts the editor on the script under
// <workDir>/txt, or the default program when `editorCommand` is blank. Any
// other line does nothing. Returns the log line that says what went wrong.
std::optional<std::string> OpenFinding(std::string_view logLine, const std::filesystem::path& workDir,
                                       std::string_view editorCommand);

}  // namespace scrivolt
