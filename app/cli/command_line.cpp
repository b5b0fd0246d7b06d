#include "app/cli/command_line.h"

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
