#pragma once
// Parsing of scrivolt-cli's arguments.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scrivolt {

struct CommandLine {
    enum class Action { Help, Decompile, Compile, Check };
    Action Command = Action::Help;
    bool AnsiShift = false;
    std::filesystem::path WorkDir = ".";
    // Threads that prepare the files of a batch; 0 takes one per core.
    unsigned Jobs = 0;
};

inline constexpr const char* UsageText =
    "Usage: scrivolt-cli COMMAND [--ansi] [-C DIR] [-j N]\n"
    "\n"
    "Commands:\n"
    "  decompile  turn every message file in DIR/src into a script in DIR/txt\n"
    "  compile    turn every script in DIR/txt into a message file in DIR/dst\n"
    "  check      decompile and compile every file of DIR/src in memory and\n"
    "             compare the result with the original; writes nothing\n"
    "\n"
    "Options:\n"
    "  --ansi     shift the game's Cyrillic codes into Windows-1251 (А to я)\n"
    "  -C DIR     work in DIR instead of the current folder\n"
    "  -j N       prepare N files at a time (default: one per core); the log,\n"
    "             the files written and the exit status are those of -j 1\n"
    "  --help     show this text\n"
    "\n"
    "Exit status: 0 when the batch ran to its end, 1 when an error ended it\n"
    "(check: 1 when a file differs), 2 for bad usage, 3 when compile ran to\n"
    "its end but logged a count mismatch or a file too large to write.\n";

// Returns nothing and fills `error` when the arguments are not understood.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);

}  // namespace scrivolt
