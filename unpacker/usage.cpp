#include "unpacker/usage.h"

#include <string_view>

#include "unpacker/entry_name.h"

namespace crateling {

namespace {

constexpr std::string_view UsageLines[] = {
    "Usage: crateling [--help | --version]",
    "",
    "Run without arguments in a folder that holds arc.arc and msg.arc: checks",
    "and decompresses arc.arc, then writes every file of msg.arc under the name",
    "the directory gives it, inside this folder.",
    "",
    "  -h, --help     show this help and exit",
    "  --version      show the version and exit",
};

constexpr std::string_view VersionLine = "Crateling 1.00";

bool IsHelp(std::string_view option) noexcept { return option == "--help" || option == "-h"; }
bool IsVersion(std::string_view option) noexcept { return option == "--version"; }

}  // namespace

int RunOption(const std::vector<std::string>& arguments, const Console& output, const Console& error) {
    const std::string_view first = arguments.front();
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
    const std::string_view unexpected = known ? arguments[1] : first;
    error.Line("crateling: unexpected argument '" + PrintableName(unexpected) + "'");
    error.Line(UsageLines[0]);
    return ExitUsage;
}

}  // namespace crateling
