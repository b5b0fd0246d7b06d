/*
 * Builds the argument list as UTF-8 from the process's wide command line, ignoring the narrow
 * arguments passed in.
 */
#include "platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/windows/utf8_text.h"

namespace platform {

namespace {

struct LocalFreer {
    void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::string> utf8;
    if (!arguments) return utf8;
    // Starts at 1 to skip the program's name: `tool a b` gives a count of 3 and two strings.
    for (int i = 1; i < count; ++i) utf8.push_back(Utf8FromWide(arguments.get()[i]));
    return utf8;
}

}  // namespace platform
