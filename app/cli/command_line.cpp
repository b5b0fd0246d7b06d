/*
 * Turns the argument strings into a CommandLine in one pass from left to right. Options may stand
 * before or after the command. The first plain word that is not an option's value picks the
 * command, and that choice decides what later plain words mean: PO files for import, scripts for
 * lint and export, an error for the rest. Whether an option suits the command is checked after the
 * pass, because the option may come first.
 */
#include "app/cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/folder_tree.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

struct CommandName {
    const char* Name;
    CommandLine::Action Command;
};
// The words are matched exactly, upper and lower case apart. Help has no row because only --help
// and -h ask for it; any other new action needs one to be reached.
constexpr CommandName Commands[] = {
    {"decompile", CommandLine::Action::Decompile},
    {"compile", CommandLine::Action::Compile},
    {"check", CommandLine::Action::Check},
    {"lint", CommandLine::Action::Lint},
    {"export", CommandLine::Action::Export},
    {"import", CommandLine::Action::Import},
    {"status", CommandLine::Action::Status},
};

// More threads than this only add waiting.
constexpr unsigned MaxJobs = 256;

// Sets `jobs` only when the whole text is a number from 1 to MaxJobs. from_chars stops at the
// first character that is no digit, so the test of `end` refuses "8x"; empty or overflowing text
// comes back as an error. Refusing 0 keeps that value free to mean one job per core.
bool ParseJobs(std::string_view text, unsigned& jobs) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > MaxJobs) return false;
    jobs = value;
    return true;
}

// A script is named by its path below DIR/txt. One named with that folder
// ("txt/msg/a.mes.txt", as a shell completes it) is taken from there on, and
// so is a path that climbs or is rooted when it goes through a folder "txt";
// any other such path is taken by its file name, as for a flat txt.
std::string ScriptName(std::string argument) {
    std::replace(argument.begin(), argument.end(), '\\', '/');
    const std::string_view path = argument;
    // "txt\msg\a.txt" has become "txt/msg/a.txt" by now and gives "msg/a.txt". The rest is not
    // checked here: "txt/../a" gives "../a", so the caller has to test the name returned.
    if (path.starts_with("txt/")) return std::string(path.substr(4));
    if (platform::IsPlainRelativePath(path)) return argument;
    // The last such folder counts: "../txt/old/txt/a.txt" gives "a.txt".
    if (const std::size_t at = path.rfind("/txt/"); at != std::string_view::npos) return std::string(path.substr(at + 5));
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? argument : argument.substr(slash + 1);
}

std::optional<std::size_t> PositiveNumber(const std::string& text) {
    // Six digits at most keep the value at 999999 or below, so the sum cannot overflow. Signs and
    // spaces are refused; leading zeros pass, so "080" gives 80.
    if (text.empty() || text.size() > 6) return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (value == 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
    CommandLine line;
    bool haveCommand = false;
    std::string lintOption;     // an option that only lint takes, when given
    std::string compileOption;  // the same for compile
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            // Help wins at once: later arguments are not looked at, and the checks after the loop
            // are skipped.
            line.Command = CommandLine::Action::Help;
            return line;
        }
        if (argument == "--ansi" || argument == "--no-ansi") {
            const bool ansi = argument == "--ansi";
            // Repeating the same option is harmless; only the opposite one is refused.
            if (line.AnsiShift && *line.AnsiShift != ansi) {
                error = "options --ansi and --no-ansi exclude each other";
                return std::nullopt;
            }
            line.AnsiShift = ansi;
        } else if (argument == "--force") {
            line.Force = true;
            compileOption = argument;
        } else if (argument == "--fix") {
            line.Fix = true;
            lintOption = argument;
        } else if (argument == "-C") {
            if (i + 1 >= arguments.size()) {
                error = "option -C needs a folder";
                return std::nullopt;
            }
            // Advancing `i` here keeps the folder's name from being read as a command or script in
            // the next round.
            line.WorkDir = platform::PathFromUtf8(arguments[++i]);
        } else if (argument == "-j" || (argument.starts_with("-j") && argument.size() > 2)) {
            // Takes "-j8" as well as "-j 8". With nothing after "-j" the count is empty, which
            // ParseJobs refuses.
            const std::string count = argument.size() > 2 ? argument.substr(2) : i + 1 < arguments.size() ? arguments[++i] : "";
            if (!ParseJobs(count, line.Jobs)) {
                error = "option -j needs a number of jobs from 1 to " + std::to_string(MaxJobs);
                return std::nullopt;
            }
        } else if (argument == "--werror") {
            line.WarningsAsErrors = true;
            lintOption = argument;
        } else if (argument == "--max-width") {
            const auto width = i + 1 < arguments.size() ? PositiveNumber(arguments[i + 1]) : std::nullopt;
            if (!width) {
                error = "option --max-width needs a positive number";
                return std::nullopt;
            }
            line.MaxWidth = width;
            lintOption = argument;
            ++i;
        } else if (haveCommand && line.Command == CommandLine::Action::Import && !argument.starts_with('-')) {
            line.PoFiles.push_back(argument);
        } else if (haveCommand && (line.Command == CommandLine::Action::Lint || line.Command == CommandLine::Action::Export) &&
                   !argument.starts_with('-')) {
            const std::string name = ScriptName(argument);
            if (!platform::IsPlainRelativePath(name)) {
                error = "'" + argument + "' names no script";
                return std::nullopt;
            }
            line.Scripts.push_back(name);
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
    // Only the last lint option given is named: "compile --fix --werror" complains of --werror.
    if (!lintOption.empty() && line.Command != CommandLine::Action::Lint) {
        error = "option " + lintOption + " is for lint only";
        return std::nullopt;
    }
    if (!compileOption.empty() && line.Command != CommandLine::Action::Compile) {
        error = "option " + compileOption + " is for compile only";
        return std::nullopt;
    }
    return line;
}

}  // namespace scrivolt
