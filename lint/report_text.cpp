/*
 * Turns the lint's results into lines of Russian text, in one form for the command line and
 * another for the window. Both start a finding with the same place prefix and word their numbers
 * through the same plural rule. Findings that were counted but not kept appear as a remainder
 * after the script's own lines. The functions only read the results and return new strings, so the
 * findings must have their line and column filled beforehand.
 */
#include "lint/report_text.h"

namespace scrivolt::lint {

namespace {

std::string Place(std::string_view scriptName, const Finding& finding) {
    return std::string(scriptName) + ":" + std::to_string(finding.Line) + ":" + std::to_string(finding.Column) + ": ";
}

// The three forms go with 1, 2 and 5, in that order.
std::string Counted(std::size_t n, std::string_view one, std::string_view few, std::string_view many) {
    return std::to_string(n) + " " + std::string(RussianPlural(n, one, few, many));
}

// What the lines of a script leave out: "ещё 5 замечаний".
std::string More(std::size_t n) { return "ещё " + Counted(n, "замечание", "замечания", "замечаний"); }

}  // namespace

std::string CommandLineLine(std::string_view scriptName, const Finding& finding) {
    return Place("txt/" + std::string(scriptName), finding) +
           (finding.Level == Severity::Error ? "error: " : "warning: ") + finding.Text + " [" +
           std::string(finding.Check) + "]";
}

std::vector<std::string> ScriptCommandLineLines(std::string_view scriptName, const ScriptResult& result) {
    std::vector<std::string> lines;
    for (const Finding& finding : result.Findings) lines.push_back(CommandLineLine(scriptName, finding));
    // One remainder line a check, since the lines of this form name their check.
    for (const NotShownFindings& more : result.NotShown)
        lines.push_back("txt/" + std::string(scriptName) + ": " + More(more.Count) + " [" + std::string(more.Check) + "]");
    return lines;
}

std::string SummaryLine(const WorkspaceLint& lint) {
    std::string line = "Проверено скриптов: " + std::to_string(lint.Scripts.size()) +
                       ", ошибок: " + std::to_string(lint.Errors()) +
                       ", предупреждений: " + std::to_string(lint.Warnings()) +
                       ", сообщений не как в оригинале: " + std::to_string(lint.DifferingMessages());
    // Without messages in the originals there is no total to compare with, so the line ends at the
    // count.
    if (lint.OriginalMessages() != 0) line += " из " + std::to_string(lint.OriginalMessages());
    return line;
}

std::string_view RussianPlural(std::size_t n, std::string_view one, std::string_view few, std::string_view many) {
    const std::size_t lastTwo = n % 100;
    const std::size_t last = n % 10;
    // Tested before the last digit, which would mislead here: 11 and 112 take `many`, while 21
    // takes `one` and 22 `few`. Zero falls through to `many`.
    if (lastTwo >= 11 && lastTwo <= 14) return many;
    if (last == 1) return one;
    if (last >= 2 && last <= 4) return few;
    return many;
}

std::string WindowHeadline(std::size_t errors, std::size_t warnings) {
    // With only one count at zero both are still written, as in "0 ошибок, 3 предупреждения".
    if (errors == 0 && warnings == 0) return "Проверка: замечаний нет";
    return "Проверка: " + Counted(errors, "ошибка", "ошибки", "ошибок") + ", " +
           Counted(warnings, "предупреждение", "предупреждения", "предупреждений");
}

std::string WindowLine(std::string_view scriptName, const Finding& finding) {
    return Place(scriptName, finding) + finding.Text;
}

std::vector<std::string> ScriptWindowLines(std::string_view scriptName, const ScriptResult& result) {
    std::vector<std::string> lines;
    for (const Finding& finding : result.Findings) lines.push_back(WindowLine(scriptName, finding));
    // Window lines name no check, so the remainders are summed into one line: 5 of one check and
    // 16 of another give "ещё 21 замечание".
    std::size_t more = 0;
    for (const NotShownFindings& check : result.NotShown) more += check.Count;
    if (more != 0) lines.push_back(std::string(scriptName) + ": " + More(more));
    return lines;
}

std::vector<std::string> WindowLines(const WorkspaceLint& lint) {
    // The headline is there even with no scripts; a script with nothing found adds no line.
    std::vector<std::string> lines{WindowHeadline(lint.Errors(), lint.Warnings())};
    for (const ScriptLint& script : lint.Scripts) {
        const std::vector<std::string> own = ScriptWindowLines(script.Name, script.Result);
        lines.insert(lines.end(), own.begin(), own.end());
    }
    return lines;
}

}  // namespace scrivolt::lint
