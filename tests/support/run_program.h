#pragma once
// Runs a program of the project the way a user would, and captures what it printed.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int ExitCode = -1;  // -1 when the program did not exit normally
    std::string Stdout;
    std::string Stderr;
};

// Runs `program` with `arguments` in the folder `workDir`, with no standard input.
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workDir);

// Splits text into lines at LF (a CR before it stays with the line).
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace testing_support
