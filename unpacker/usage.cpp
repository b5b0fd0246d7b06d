#include "unpacker/usage.h"

#include <string_view>

#include "unpacker/archive_packer.h"
#include "unpacker/entry_listing.h"
#include "unpacker/entry_name.h"

namespace crateling {

namespace {

constexpr std::string_view UsageLines[] = {
    "Usage: crateling [--help | --version]",
    "       crateling list",
    "       crateling pack FILES_DIR OUT_DIR",
    "",
    "Run without arguments in a folder that holds arc.arc and msg.arc: checks",
    "and decompresses arc.arc, then writes every file of msg.arc under the name",
    "the directory gives it, inside this folder.",
    "",
    "list    prints every entry of msg.arc: index, offset, size and name,",
    "        separated by tabs.",
    "pack    writes OUT_DIR/msg.arc: msg.arc with every entry for which",
    "        FILES_DIR holds a file (under the entry's name, or at its top under",
    "        the last part of the name) replaced by that file. msg.arc itself",
    "        is never changed.",
    "",
    "  -h, --help     show this help and exit",
    "  --version      show the version and exit",
};
constexpr std::size_t UsageSynopsisLines = 3;

constexpr std::string_view VersionLine = "Crateling 1.00";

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
    const std::string_view first = arguments.front();
    if (first == "list") {
        if (arguments.size() > 1) return Unexpected(error, arguments[1]);
        return RunList(output, error);
    }
    if (first == "pack") {
        if (arguments.size() < 3) return UsageError(error, "pack needs FILES_DIR and OUT_DIR");
        if (arguments.size() > 3) return Unexpected(error, arguments[3]);
        if (const std::string problem = PackUsageProblem(arguments[1], arguments[2]); !problem.empty()) {
            return UsageError(error, problem);
        }
        return RunPack(output, arguments[1], arguments[2]);
    }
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
