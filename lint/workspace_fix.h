#pragma once
// Mends the scripts of a working folder as FixScript does, before they are
// linted: each one changed is first kept as NAME.txt.bak, then written
// through a temporary file, so a failure never leaves half a script.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lint/lint_options.h"
#include "lint/script_fix.h"

namespace scrivolt::lint {

// The scripts LintWorkspace takes, mended against the same originals with
// the same options. `onLine` gets, in the lint's order and as each script is
// put in place, a line for each script changed and for each left as it is
// because a character of it has no Windows-1251 byte; a script with nothing
// to mend is not touched. A file that cannot be read or written raises
// platform::FileError: the scripts before it are mended and named, it and
// those after it are not touched.
void FixWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                  const LintOptions& options, const std::function<void(std::string_view line)>& onLine);

// What the fix changes in one script: "UTF-8 → Windows-1251; концы строк →
// CR LF: 12; «ё» → «е»: 3".
std::string FixChangesText(const std::vector<FixChange>& changes);
// "txt/NAME.txt: исправлено: UTF-8 → Windows-1251; концы строк → CR LF: 12;
// «ё» → «е»: 3; прежний скрипт сохранён как NAME.txt.bak"
std::string FixedLine(std::string_view scriptName, const std::vector<FixChange>& changes, bool keptPrevious);
// "txt/NAME.txt:LINE:COLUMN: не исправлено: ..." for a script left as it is.
std::string UnconvertedLine(std::string_view scriptName, const Unconvertible& character);

}  // namespace scrivolt::lint
