#pragma once
// The lines in which the command line and the window show the lint's findings.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lint/finding.h"
#include "lint/workspace_lint.h"

namespace scrivolt::lint {

// "txt/NAME.txt:LINE:COLUMN: error: TEXT [CHECK]"
std::string CommandLineLine(std::string_view scriptName, const Finding& finding);
// Every line that shows one script's findings, in the command line's form;
// for a check with findings past those kept, then
// "txt/NAME.txt: ещё N замечаний [CHECK]".
std::vector<std::string> ScriptCommandLineLines(std::string_view scriptName, const ScriptResult& result);
// The last line: scripts checked, errors, warnings, messages not as in the original.
std::string SummaryLine(const WorkspaceLint& lint);

// The noun after a number in Russian: one form for 1, 21, 31 ..., one for
// 2 to 4, 22 to 24 ..., one for the rest (5 to 20 among them).
std::string_view RussianPlural(std::size_t n, std::string_view one, std::string_view few, std::string_view many);

// "Проверка: N ошибок, M предупреждений" or "Проверка: замечаний нет".
std::string WindowHeadline(std::size_t errors, std::size_t warnings);
// "NAME.txt:LINE:COLUMN: TEXT"
std::string WindowLine(std::string_view scriptName, const Finding& finding);
// Every line that shows one script's findings, in the window's form; for
// findings past those kept, then "NAME.txt: ещё N замечаний".
std::vector<std::string> ScriptWindowLines(std::string_view scriptName, const ScriptResult& result);
// The headline, then a line per finding.
std::vector<std::string> WindowLines(const WorkspaceLint& lint);

}  // namespace scrivolt::lint
