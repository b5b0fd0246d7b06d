#pragma once
// The window program's command line: an optional folder to work in, or a
// request for the help or the version. Shared by the Linux and the Windows
// window, which only differ in where they show the text.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scrivolt {

enum class WindowRequest { OpenWindow, ShowHelp, ShowVersion, BadUsage };

struct WindowArguments {
    WindowRequest Request = WindowRequest::OpenWindow;
    std::optional<std::filesystem::path> Folder;  // OpenWindow: the folder given
    std::string Text;                             // what to show for the other requests
    int ExitCode = 0;                             // of the other requests
};

// `arguments` are UTF-8, without the program's name. A folder that is not
// there is bad usage too, with a line that says so.
WindowArguments ParseWindowArguments(const std::vector<std::string>& arguments);

// What --help shows.
std::string WindowHelpText();

}  // namespace scrivolt
