/*
 * Carries the user's request from the argument strings to the code that runs it. ParseCommandLine
 * fills one CommandLine; main then completes a copy with the settings recorded in the work folder,
 * for AnsiShift and MaxWidth where the arguments gave none, and hands it to the runner of the
 * command. The runners take it as const, so what they see is the request as main resolved it.
 */
#pragma once
// Parsing of scrivolt-cli's arguments.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scrivolt {

// The defaults describe a command line without options, and the parser overwrites only what an
// argument names. The optional members keep "not given" apart from a given value; main relies on
// that when it decides whether a recorded setting applies.
struct CommandLine {
    // A new action also needs its word in the parser's table, its text in UsageText and a case in
    // main or its RunBatch, where an action without one ends with the usage status.
    enum class Action { Help, Decompile, Compile, Check, Lint, Export, Import, Status };
    // Help is answered before the workspace settings are read, so it does not depend on the state
    // of the folder.
    Action Command = Action::Help;
    // --ansi or --no-ansi; none: the setting the workspace file records.
    std::optional<bool> AnsiShift;
    // Relative to the process's current folder. When -C is given more than once the last one
    // replaces the others; they are not joined.
    std::filesystem::path WorkDir = ".";
    // Threads that prepare the files of a batch; 0 takes one per core.
    unsigned Jobs = 0;
    // compile only: no lint before each script
    bool Force = false;
    // lint only
    bool WarningsAsErrors = false;
    // The mending runs before the lint, so the findings reported are those of the mended scripts.
    bool Fix = false;
    // From 1 to 999999 when it comes from --max-width. The option is accepted for lint only, but a
    // recorded width also reaches export, import and the lint that goes before a compile.
    std::optional<std::size_t> MaxWidth;
    std::vector<std::string> Scripts;  // names in DIR/txt; none: every script there
    std::vector<std::string> PoFiles;  // import: names in DIR/po; none: every PO file there
};

// Written alone to standard output for --help, and to standard error after the reason and a blank
// line when the arguments are refused. It holds Cyrillic letters, so it has to go through a stream
// opened for UTF-8 text, as main opens both.
inline constexpr const char* UsageText =
    "Usage: scrivolt-cli COMMAND [--ansi|--no-ansi] [-C DIR] [-j N]\n"
    "       scrivolt-cli compile [--ansi|--no-ansi] [--force] [-C DIR] [-j N]\n"
    "       scrivolt-cli lint [--ansi|--no-ansi] [--fix] [--werror] [--max-width N] [-C DIR] [-j N] [SCRIPT...]\n"
    "       scrivolt-cli export [--ansi|--no-ansi] [-C DIR] [-j N] [SCRIPT...]\n"
    "       scrivolt-cli import [--ansi|--no-ansi] [-C DIR] [-j N] [PO...]\n"
    "       scrivolt-cli status [--ansi|--no-ansi] [-C DIR]\n"
    "\n"
    "Commands:\n"
    "  decompile  turn every message file in DIR/src into a script in DIR/txt\n"
    "  compile    turn every script in DIR/txt into a message file in DIR/dst\n"
    "  check      decompile and compile every file of DIR/src in memory and\n"
    "             compare the result with the original; writes nothing\n"
    "  lint       check the scripts in DIR/txt (or the SCRIPTs named) for what\n"
    "             the compile would lose or change, against their originals in\n"
    "             DIR/src; one line per finding, then a summary; writes nothing\n"
    "  export     write DIR/po/NAME.po for each script DIR/txt/NAME.txt (or the\n"
    "             SCRIPTs named), its originals as msgid, its translations as msgstr\n"
    "  import     take the translations of DIR/po/*.po (or the POs named) back\n"
    "             into the scripts, keeping each changed one as NAME.txt.bak,\n"
    "             then lint the scripts changed\n"
    "  status     count, script by script and in total, the messages translated\n"
    "             and those left, with the characters left to translate\n"
    "\n"
    "Options:\n"
    "  --ansi     shift the game's Cyrillic codes into Windows-1251 (А to я)\n"
    "  --no-ansi  do not shift them; without either, the setting recorded in\n"
    "             DIR/scrivolt.ini by the last decompile\n"
    "  --force    compile: write every script's message file, even one that\n"
    "             the lint finds errors in\n"
    "  --fix      lint: first mend what has one right answer (UTF-8 saved back\n"
    "             as Windows-1251, line ends as CR LF, stand-ins for characters\n"
    "             the game lacks), keeping each changed script as NAME.txt.bak\n"
    "  -C DIR     work in DIR instead of the current folder\n"
    "  -j N       prepare N files at a time (default: one per core); the log,\n"
    "             the files written and the exit status are those of -j 1\n"
    "  --werror   lint: count warnings as errors\n"
    "  --max-width N  lint: warn of text lines wider than N characters, rather\n"
    "             than wider than the widest line of the original message\n"
    "  --help     show this text\n"
    "\n"
    "Exit status: 0 when the batch ran to its end, 1 when an error ended it\n"
    "(check: 1 when a file differs), 2 for bad usage, 3 when compile ran to\n"
    "its end but refused a script with errors or logged a count mismatch or a\n"
    "file too large to write.\n"
    "lint and import: 0 without errors, 1 with at least one, 2 for bad usage, a\n"
    "file that cannot be read or (import) a PO file that is not well formed.\n"
    "export and status: 0, or 2 for bad usage or a file that cannot be read\n"
    "or written.\n";

// Returns nothing and fills `error` when the arguments are not understood.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);

}  // namespace scrivolt
