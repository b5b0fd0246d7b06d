#pragma once
// Takes the translations of PO files back into the scripts of a working
// folder: each translated, not fuzzy entry whose message is still the one
// exported replaces that message's text, and nothing else of the script
// changes. A script that changes is kept as NAME.txt.bak and written through
// a temporary file.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scrivolt::po {

// A PO file that cannot be read as one: its what() is "po/NAME.po:LINE: TEXT".
class PoFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImportResult {
    std::vector<std::string> ChangedScripts;  // names in txt, by name
    std::size_t Applied = 0;    // translations that reached a script
    std::size_t Fuzzy = 0;
    std::size_t Errors = 0;     // entries not applied for an error
    std::size_t Warnings = 0;   // the same for a warning, fuzzy ones among them
};

// The files `names` of DIR/po ("NAME.po" or "po/NAME.po"), or all "*.po"
// there, by name. Every file is checked first: one that is no PO file raises
// PoFileError before any script is written. `onLine` gets, file by file,
// "po/NAME.po:LINE: warning|error: TEXT [import]" for each entry not applied
// and a line for each script changed. `jobs` threads prepare the files; the
// lines and scripts written are those of one. A file that cannot be read or
// written raises platform::FileError: the files before it are taken in, it
// and those after it are not.
ImportResult ImportWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                             bool ansiShift, unsigned jobs, const std::function<void(std::string_view line)>& onLine);

// "Импорт: перенесено переводов: 3, изменено скриптов: 1, не перенесено: 2 (из них fuzzy: 1)"
std::string ImportSummaryLine(const ImportResult& result);

}  // namespace scrivolt::po
