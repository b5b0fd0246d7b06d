/*
 * Reads the command line and runs the command its first argument names. Arguments are checked
 * before RunList or RunPack is called, so a usage error starts no work. Such an error goes to the
 * error console with the synopsis and yields ExitUsage, while help and version go to the output
 * console and yield 0.
 */
#include "unpacker/usage.h"

#include <optional>
#include <string_view>
#include <vector>

#include "unpacker/archive_packer.h"
#include "unpacker/entry_listing.h"
#include "unpacker/entry_name.h"

namespace crateling {

namespace {

constexpr std::string_view UsageLines[] = {
    "Usage: crateling [--help | --version]",
    "       crateling list",
    "       crateling pack [--archive DIR] FILES_DIR OUT_DIR",
    "",
    "Run without arguments in a folder that holds arc.arc and msg.arc: checks",
    "and decompresses arc.arc, then writes every file of msg.arc under the name",
    "the directory gives it, inside this folder, making the folders it names.",
    "",
    "list    prints every entry of msg.arc: index, offset, size and name,",
    "        separated by tabs.",
    "pack    writes OUT_DIR/msg.arc (OUT_DIR is made if missing): msg.arc with",
    "        every entry for which FILES_DIR holds a file replaced by that file.",
    "        A file is for the entry whose name is its path inside FILES_DIR",
    "        (msg\\town\\talk.mes is FILES_DIR/msg/town/talk.mes); a file at the",
    "        top of FILES_DIR is also for the one entry whose name ends in its",
    "        name. msg.arc itself is never changed.",
    "",
    "  --archive DIR  pack: arc.arc and msg.arc are in DIR, not in this folder",
    "  -h, --help     show this help and exit",
    "  --version      show the version and exit",
};
// Counts the leading entries of UsageLines that a usage error repeats; it must change along with
// the synopsis at the top of that table.
constexpr std::size_t UsageSynopsisLines = 3;

constexpr std::string_view VersionLine = "Crateling 1.00";
constexpr std::string_view ArchiveOption = "--archive";

bool IsHelp(std::string_view option) noexcept { return option == "--help" || option == "-h"; }
bool IsVersion(std::string_view option) noexcept { return option == "--version"; }

int UsageError(const Console& error, const std::string& problem) {
    error.Line("crateling: " + problem);
    for (std::size_t line = 0; line < UsageSynopsisLines; ++line) error.Line(UsageLines[line]);
    return ExitUsage;
}

int Unexpected(const Console& error, std::string_view argument) {
    return UsageError(error, "unexpected argument '" + PrintableName(argument) + "'");
}

}  // namespace

int RunOption(const std::vector<std::string>& arguments, const Console& output, const Console& error) {
    // At least one argument is required: front() on an empty vector is undefined.
    const std::string_view first = arguments.front();
    if (first == "list") {
        if (arguments.size() > 1) return Unexpected(error, arguments[1]);
        return RunList(output, error);
    }
    if (first == "pack") {
        std::optional<std::string> archive;
        std::vector<std::string> folders;
        // The option may stand before, between or after the folders: "pack A --archive D B" gives
        // folders A and B and archive D.
        for (std::size_t at = 1; at < arguments.size(); ++at) {
            if (arguments[at] != ArchiveOption) {
                // Anything else counts as a folder, even with a leading dash, so "pack A B --x"
                // fails below as an unexpected argument '--x'.
                folders.push_back(arguments[at]);
                continue;
            }
            // The optional tells "given" from "empty", so a second --archive is refused even if
            // the first value was an empty string.
            if (archive) return UsageError(error, "--archive is given twice");
            // The increment steps onto the value, so the loop does not see it again as a folder.
            // The value is taken whatever it looks like.
            if (++at == arguments.size()) return UsageError(error, "--archive needs the folder of arc.arc and msg.arc");
            archive = arguments[at];
        }
        if (folders.size() < 2) return UsageError(error, "pack needs FILES_DIR and OUT_DIR");
        if (folders.size() > 2) return Unexpected(error, folders[2]);
        const PackFolders pack{folders[0], folders[1], archive.value_or("")};
        // An empty string means that no problem was found.
        if (const std::string problem = PackUsageProblem(pack); !problem.empty()) return UsageError(error, problem);
        return RunPack(output, pack);
    }
    // Help and version count only as the first and sole argument. "--help x" reports 'x', while
    // "--other x" reports '--other', since there the first argument is already unknown.
    const bool known = IsHelp(first) || IsVersion(first);
    if (known && arguments.size() == 1) {
        if (IsHelp(first)) {
            for (const auto line : UsageLines) output.Line(line);
        } else {
            output.Line(VersionLine);
        }
        return 0;
    }
    // A known option takes nothing after it.
    return Unexpected(error, known ? arguments[1] : first);
}

}  // namespace crateling
