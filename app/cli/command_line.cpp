#include "app/cli/command_line.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

struct CommandName {
    const char* Name;
    CommandLine::Action Command;
};
constexpr CommandName Commands[] = {
    {"decompile", CommandLine::Action::Decompile},
    {"compile", CommandLine::Action::Compile},
    {"check", CommandLine::Action::Check},
};

// More threads than this only add waiting.
constexpr unsigned MaxJobs = 256;

bool ParseJobs(std::string_view text, unsigned& jobs) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > MaxJobs) return false;
    jobs = value;
    return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
    CommandLine line;
    bool haveCommand = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            line.Command = CommandLine::Action::Help;
            return line;
        }
        if (argument == "--ansi") {
            line.AnsiShift = true;
        } else if (argument == "-C") {
            if (i + 1 >= arguments.size()) {
                error = "option -C needs a folder";
                return std::nullopt;
            }
            line.WorkDir = platform::PathFromUtf8(arguments[++i]);
        } else if (argument == "-j" || (argument.starts_with("-j") && argument.size() > 2)) {
            const std::string count = argument.size() > 2 ? argument.substr(2) : i + 1 < arguments.size() ? arguments[++i] : "";
            if (!ParseJobs(count, line.Jobs)) {
                error = "option -j needs a number of jobs from 1 to " + std::to_string(MaxJobs);
                return std::nullopt;
            }
        } else if (!haveCommand && !argument.starts_with('-')) {
            bool known = false;
            for (const auto& command : Commands) {
                if (argument == command.Name) {
                    line.Command = command.Command;
                    known = true;
                }
            }
            if (!known) {
                error = "unknown command '" + argument + "'";
                return std::nullopt;
            }
            haveCommand = true;
        } else {
            error = "unexpected argument '" + argument + "'";
            return std::nullopt;
        }
    }
    if (!haveCommand) {
        error = "no command given";
        return std::nullopt;
    }
    return line;
}

}  // namespace scrivolt
