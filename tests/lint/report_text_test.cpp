// The lines the lint is shown in: Russian number agreement in the window's
// headline, and the two forms of a finding's line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lint/report_text.h"

namespace {

using scrivolt::lint::Finding;
using scrivolt::lint::Severity;

// The noun form follows the last two digits: 11 to 14 take the plural genitive, otherwise a last
// digit of 1 takes the singular, 2 to 4 the form after "2", and the rest, 0 included, the plural
// genitive. So 21 gives "предупреждение", but 111, which ends in 11, gives "предупреждений". Only
// when both counts are zero does the short line replace the numbers.
TEST(LintReportText, WindowHeadlineAgreesWithItsNumbers) {
    struct Case {
        std::size_t Errors;
        std::size_t Warnings;
        const char* Line;
    };
    const Case cases[] = {
        {0, 0, "Проверка: замечаний нет"},
        {1, 0, "Проверка: 1 ошибка, 0 предупреждений"},
        {2, 1, "Проверка: 2 ошибки, 1 предупреждение"},
        {5, 2, "Проверка: 5 ошибок, 2 предупреждения"},
        {0, 5, "Проверка: 0 ошибок, 5 предупреждений"},
        {11, 12, "Проверка: 11 ошибок, 12 предупреждений"},
        {14, 21, "Проверка: 14 ошибок, 21 предупреждение"},
        {22, 111, "Проверка: 22 ошибки, 111 предупреждений"},
        {101, 104, "Проверка: 101 ошибка, 104 предупреждения"},
    };
    for (const Case& c : cases) EXPECT_EQ(scrivolt::lint::WindowHeadline(c.Errors, c.Warnings), c.Line);
}

TEST(LintReportText, AFindingReadsAsEditorsAndTheWindowShowIt) {
    // Level is left unset until the second expectation, so the first one also pins the default
    // severity of a finding to an error.
    Finding finding;
    finding.Line = 7;
    finding.Column = 12;
    finding.Check = scrivolt::lint::check::Charset;
    finding.Text = "{@:0002}: символа «ё» (B8) нет среди знаков игры";
    EXPECT_EQ(scrivolt::lint::CommandLineLine("a.mes.txt", finding),
              "txt/a.mes.txt:7:12: error: {@:0002}: символа «ё» (B8) нет среди знаков игры [charset]");
    finding.Level = Severity::Warning;
    EXPECT_EQ(scrivolt::lint::CommandLineLine("a.mes.txt", finding),
              "txt/a.mes.txt:7:12: warning: {@:0002}: символа «ё» (B8) нет среди знаков игры [charset]");
    // The finding is a warning by now, yet the window's form shows neither severity nor check, nor
    // the "txt/" folder.
    EXPECT_EQ(scrivolt::lint::WindowLine("a.mes.txt", finding), "a.mes.txt:7:12: {@:0002}: символа «ё» (B8) нет среди знаков игры");
}

TEST(LintReportText, FindingsPastThoseShownAreCountedOnALineOfTheirOwn) {
    scrivolt::lint::ScriptResult result;
    Finding finding;
    finding.Line = 1;
    finding.Column = 1;
    finding.Check = scrivolt::lint::check::Charset;
    finding.Text = "символа «ё» (B8) нет среди знаков игры";
    result.Findings.push_back(finding);
    // These counts come on top of what Findings holds. The command line gives each check its own
    // line and noun form: 8399900 ends in 00, so "замечаний", while 3 takes "замечания".
    result.NotShown = {{scrivolt::lint::check::Charset, 8399900}, {scrivolt::lint::check::Width, 3}};
    EXPECT_EQ(scrivolt::lint::ScriptCommandLineLines("a.mes.txt", result),
              (std::vector<std::string>{"txt/a.mes.txt:1:1: error: символа «ё» (B8) нет среди знаков игры [charset]",
                                        "txt/a.mes.txt: ещё 8399900 замечаний [charset]",
                                        "txt/a.mes.txt: ещё 3 замечания [width]"}));
    // The window adds the checks up into one line, 8399900 + 3 = 8399903, and the noun agrees with
    // the sum.
    EXPECT_EQ(scrivolt::lint::ScriptWindowLines("a.mes.txt", result),
              (std::vector<std::string>{"a.mes.txt:1:1: символа «ё» (B8) нет среди знаков игры",
                                        "a.mes.txt: ещё 8399903 замечания"}));
}

}  // namespace
