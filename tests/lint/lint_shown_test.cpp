// What a script's findings show: quotes in the script's own encoding and
// columns in characters, and at most ShownPerCheck findings of a check with
// the rest counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lint/report_text.h"
#include "lint/script_lint.h"
#include "platform/cp1251.h"
#include "tests/lint/lint_fixture.h"

namespace {

using lint_testing::Decompiled;
using lint_testing::DialogFile;
using lint_testing::Edited;
using lint_testing::Places;
using scrivolt::MessageFileKind;
using scrivolt::lint::LintOptions;
using scrivolt::lint::LintScript;
using scrivolt::lint::OriginalFile;

TEST(LintShown, AUtf8ScriptIsQuotedAsItIsAndCountedInCharacters) {
    struct Case {
        const char* Name;
        const char* Bom;
        std::vector<std::string> Expected;
    };
    // Line 5, "Купить меч за {VAR:E0} монет { за мостом через реку": the
    // lone "{" is the 30th character, the 46th byte.
    const Case cases[] = {
        {"without a BOM", "", {"2:1 encoding", "5:30 brace"}},
        {"with a BOM", "\xEF\xBB\xBF", {"1:1 encoding", "5:30 brace"}},
    };
    const auto file = DialogFile(MessageFileKind::MesBlock, true);
    const OriginalFile original{file, MessageFileKind::MesBlock};
    LintOptions options;
    options.AnsiShift = true;
    for (const Case& c : cases) {
        const std::string script =
            c.Bom + platform::Cp1251ToUtf8(Edited(Decompiled(file, MessageFileKind::MesBlock, true), " золотых?", " монет { за мостом через реку"));
        const auto result = LintScript(script, &original, options);
        EXPECT_EQ(Places(result), c.Expected) << c.Name;
        ASSERT_EQ(result.Findings.size(), 2u) << c.Name;
        // Sixteen characters, cut between two of them, never inside one.
        EXPECT_NE(result.Findings[1].Text.find("«{ за мостом через…» не закрыт «}»"), std::string::npos)
            << c.Name << ": " << result.Findings[1].Text;
    }
}

TEST(LintShown, AWindows1251ScriptCountsBytes) {
    const auto file = DialogFile(MessageFileKind::MesBlock, true);
    const OriginalFile original{file, MessageFileKind::MesBlock};
    LintOptions options;
    options.AnsiShift = true;
    const auto result = LintScript(
        Edited(Decompiled(file, MessageFileKind::MesBlock, true), " золотых?", " монет { за мостом через реку"), &original,
        options);
    EXPECT_EQ(Places(result), (std::vector<std::string>{"5:30 brace"}));
    ASSERT_FALSE(result.Findings.empty());
    EXPECT_NE(result.Findings[0].Text.find("«{ за мостом через…»"), std::string::npos) << result.Findings[0].Text;
}

TEST(LintShown, AtMostAHundredFindingsOfACheckAreKeptAndTheRestCounted) {
    struct Case {
        std::size_t Letters;
        std::size_t Kept;
        const char* CommandLineMore;  // the last line, or "" for none
        const char* WindowMore;
    };
    const Case cases[] = {
        {100, 100, "", ""},
        {101, 100, "txt/d.mes.txt: ещё 1 замечание [charset]", "d.mes.txt: ещё 1 замечание"},
        {150, 100, "txt/d.mes.txt: ещё 50 замечаний [charset]", "d.mes.txt: ещё 50 замечаний"},
    };
    const auto file = DialogFile(MessageFileKind::MesBlock, true);
    const OriginalFile original{file, MessageFileKind::MesBlock};
    LintOptions options;
    options.AnsiShift = true;
    options.MaxWidth = 1000;
    for (const Case& c : cases) {
        std::string letters;
        for (std::size_t k = 0; k < c.Letters; ++k) letters += "ё";
        // And one finding of another check, after them all.
        std::string script = Edited(Decompiled(file, MessageFileKind::MesBlock, true), "Он живет у реки.", letters);
        script = Edited(script, "{RED}", "{RED}{ГРОМКО}");
        const auto result = LintScript(script, &original, options);
        ASSERT_EQ(result.Findings.size(), c.Kept + 1) << c.Letters;
        EXPECT_EQ(result.Errors, c.Letters + 1);
        EXPECT_EQ(result.Warnings, 0u);
        // The first by place: columns 1 to 100 of line 7, then the tag.
        EXPECT_EQ(result.Findings[c.Kept - 1].Column, c.Kept);
        EXPECT_EQ(result.Findings[c.Kept].Check, scrivolt::lint::check::UnknownTag);
        const auto lines = scrivolt::lint::ScriptCommandLineLines("d.mes.txt", result);
        const auto window = scrivolt::lint::ScriptWindowLines("d.mes.txt", result);
        const std::size_t more = *c.CommandLineMore != '\0' ? 1 : 0;
        ASSERT_EQ(lines.size(), c.Kept + 1 + more);
        ASSERT_EQ(window.size(), c.Kept + 1 + more);
        if (more != 0) {
            EXPECT_EQ(lines.back(), c.CommandLineMore);
            EXPECT_EQ(window.back(), c.WindowMore);
        }
    }
}

}  // namespace
