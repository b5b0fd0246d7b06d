// Each mistake a translator makes, and each check, applied to a script the
// decompiler wrote from a generated message file: the finding, at its line
// and column, and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lint/script_lint.h"
#include "platform/cp1251.h"
#include "tests/lint/lint_fixture.h"

namespace {

using lint_testing::Cp1251;
using lint_testing::Decompiled;
using lint_testing::DialogFile;
using lint_testing::Edited;
using lint_testing::Places;
using scrivolt::MessageFileKind;
using scrivolt::lint::LintOptions;
using scrivolt::lint::LintScript;
using scrivolt::lint::OriginalFile;
using scrivolt::lint::Severity;

// How the translator's editor saved the file.
enum class Saved { Cp1251, Utf8, Utf8WithBom, LfEnds };

std::string SavedAs(const std::string& script, Saved saved) {
    switch (saved) {
        case Saved::Utf8: return platform::Cp1251ToUtf8(script);
        case Saved::Utf8WithBom: return "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(script);
        case Saved::LfEnds: {
            std::string out;
            for (const char c : script)
                if (c != '\r') out += c;
            return out;
        }
        default: return script;
    }
}

// Edits apply in order, each to the first match in the result of the one before. Both texts go
// through the fixture's Cp1251, so they may hold only ASCII, А to я and the characters in its
// table.
struct Edit {
    const char* From;  // UTF-8, \r\n as in the script
    const char* To;
};

struct Case {
    const char* Name;
    std::vector<Edit> Edits;
    std::vector<std::string> Expected;  // "LINE:COLUMN CHECK", in order
    const char* TextHas = "";           // in the first finding's text (UTF-8)
    Saved SavedAs = Saved::Cp1251;
    MessageFileKind Kind = MessageFileKind::MesBlock;
    bool DecompiledWithAnsi = true;
    bool LintedWithAnsi = true;
    std::optional<std::size_t> MaxWidth = std::nullopt;
    bool WithOriginal = true;
};

// The script, line by line (with the ANSI shift; a container's first line
// begins with {BIN:0001} and ends with {/BIN}):
//  1 {MES:0006}{STR}{WHITE}
//  2 Привет, странник!
//  3 Добро пожаловать.
//  4 {/STR}{@:0000}{STR}{YELLOW}
//  5 Купить меч за {VAR:E0} золотых?
//  6 {/STR}{@:0001}{STR}
//  7 Он живет у реки.
//  8 {/STR:END}{@:0002}{STR}{RED}
//  9 {JAP}ABC{/JAP}
// 10 {/STR}{@:0003}{@:0004}{STR:EXT}
// 11 3412
// 12 {/STR}{@:0005}{/MES:0004}
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // The mistakes seen in use.
        {"saved as UTF-8", {{"живет", "живут"}}, {"2:1 encoding"}, "«П» записан в UTF-8 (байты D0 9F)", Saved::Utf8},
        {"saved as UTF-8 with BOM", {}, {"1:1 encoding"}, "BOM", Saved::Utf8WithBom},
        {"saved with LF line ends", {}, {"1:23 line-ends"}, "всего таких в файле: 11", Saved::LfEnds},
        {"one bare LF", {{"!\r\nДобро", "!\nДобро"}}, {"2:18 line-ends"}, "{@:0000}: конец строки LF без CR"},
        {"ё", {{"живет", "живёт"}}, {"7:7 charset"}, "{@:0002}: символа «ё» (B8) нет среди знаков игры с --ansi; замените на «е»"},
        {"characters without a code",
         {{"Он живет у реки.", "«ё»—№…€їҐЄІ"}},
         {"7:1 charset", "7:2 charset", "7:3 charset", "7:4 charset", "7:5 charset", "7:6 charset", "7:7 charset",
          "7:8 charset", "7:9 charset", "7:10 charset", "7:11 charset"},
         "замените на «\"»"},
        {"ё in a container", {{"живет", "живёт"}}, {"7:7 charset"}, "«ё»", Saved::Cp1251, MessageFileKind::BinContainer},
        {"decompiled with the ANSI shift, linted without",
         {{"реки", "моря"}}, {"2:1 mode"}, "{@:0000}: скрипт сделан с --ansi", Saved::Cp1251, MessageFileKind::MesBlock,
         true, false},
        {"decompiled without the ANSI shift, linted with", {}, {"2:1 mode"}, "скрипт сделан без --ansi", Saved::Cp1251,
         MessageFileKind::MesBlock, false, true},
        {"a lone {", {{" золотых?", " монет {"}}, {"5:30 brace"}, "{@:0001}: «{» не закрыт «}» в своей строке"},
        {"a missing }",
         {{"{VAR:E0}", "{VAR:E0"}},
         {"5:15 brace", "12:15 counts"},
         "«{VAR:E0 золотых?» не закрыт"},
        {"text on the {STR} line", {{"{STR}\r\nОн", "{STR}Внимание!\r\nОн"}}, {"6:20 lost-text"},
         "{@:0002}: «Внимание!» стоит в строке {STR}"},
        {"an end tag on the text line", {{"реки.\r\n{/STR:END}", "реки.{/STR:END}"}}, {"7:15 lost-text"},
         "{@:0002}: «и.» пропадёт: конечный тег {/STR:END} стоит в строке текста"},
        {"{VAR:E0} replaced by {RED}", {{"{VAR:E0}", "{RED}"}}, {"5:15 tag-parity"},
         "{@:0001}: {RED} стоит на месте {VAR:E0} из оригинала"},
        // The checks one by one.
        {"unknown tag", {{"Он живет", "Он {ГРОМКО}живет"}}, {"7:4 unknown-tag"}, "тег {ГРОМКО} компилятору неизвестен"},
        {"number", {{"{VAR:E0}", "{VAR:G0}"}}, {"5:20 number"}, "в теге {VAR:G0} «G0» — не шестнадцатеричное число"},
        {"empty number", {{"{VAR:E0}", "{VAR:}"}}, {"5:20 number"}, "в теге {VAR:} нет числа"},
        {"text in an EXT string", {{"3412", "3412Ой"}}, {"11:5 number"}, "{@:0005}: в строке {STR:EXT} «Ой\\r\\n» — не слово из четырёх шестнадцатеричных цифр"},
        {"a short EXT word just before a tag", {{"3412\r\n", "3412AB"}}, {"11:5 number"}, "«AB»"},
        // The block's widest original line is message 0001's, 23 characters.
        {"wider than the original block", {{"у реки.", "у самой широкой реки."}}, {"7:24 width"},
         "{@:0002}: строка шириной 30, а самая широкая строка этого блока в оригинале — 23"},
        {"wider than --max-width", {{"реки.", "реки!"}}, {"7:11 width"}, "а предел max-width — 10", Saved::Cp1251,
         MessageFileKind::MesBlock, true, true, 10},
        {"wider than its message, not than its block", {{"у реки.", "у самой реки."}}, {}},
        {"wide characters count two", {{"{JAP}ABC{/JAP}", "{JAP}ABCDEFGHIJKL{/JAP}"}}, {"9:17 width"},
         "строка шириной 24"},
        {"a code moved", {{"{STR}{YELLOW}", "{STR}"}, {"{VAR:E0}", "{VAR:E0}{YELLOW}"}}, {"5:15 tag-parity"},
         "{@:0001}: {VAR:E0} стоит не на своём месте"},
        {"the message's last counted code dropped", {{"{VAR:E0}", ""}}, {"6:1 tag-parity", "12:15 counts"},
         "{@:0001}: нет {VAR:E0}, который есть здесь в оригинале"},
        {"message count", {{"{MES:0006}", "{MES:0007}"}}, {"1:1 counts"}, "{MES:0007} обещает сообщений: 7, а в блоке их 6"},
        {"message marker out of order", {{"{@:0002}", "{@:0003}"}}, {"8:11 counts"},
         "{@:0003} стоит на месте сообщения 0002"},
        {"a message deleted", {{"{STR}\r\nОн живет у реки.\r\n{/STR:END}{@:0002}", ""}}, {"1:1 counts", "8:7 counts"},
         "{MES:0006} обещает сообщений: 6, а в блоке их 5"},
        {"tag count", {{"Он живет", "{RED}Он живет"}}, {"7:1 tag-parity", "12:15 counts"},
         "{@:0002}: лишний {RED}"},
        // A marker typed over: named at its place, the rest of the typing
        // is lost text, and nothing that follows from it.
        {"{@:nnnn} typed over", {{"{/STR}{@:0000}{STR}{YELLOW}", "{/STR}Да!0000}{STR}{YELLOW}"}},
         {"4:7 marker", "4:7 lost-text"},
         "{@:0000} повреждена: здесь должна стоять метка «{@:0000}», а стоит «Да!0000}»; восстановите её как в оригинале"},
        {"{@:nnnn} typed over in a container", {{"{/STR}{@:0000}{STR}{YELLOW}", "{/STR}Да!0000}{STR}{YELLOW}"}},
         {"4:7 marker", "4:7 lost-text"}, "а стоит «Да!0000}»", Saved::Cp1251, MessageFileKind::BinContainer},
        {"{@:nnnn} without its brace", {{"{@:0001}", "@:0001}"}}, {"6:7 marker"}, "а стоит «@:0001}»"},
        {"{@:nnnn} without its start", {{"{@:0001}", "0001}"}}, {"6:7 marker"}, "а стоит «0001}»"},
        {"{@:nnnn} without its end", {{"{@:0001}", "{@:00"}}, {"6:7 marker"}, "а стоит «{@:00{STR}»"},
        {"{@:nnnn} digits typed as letters", {{"{@:0001}", "{@:00ОО}"}}, {"6:7 marker"}, "а стоит «{@:00ОО}»",
         Saved::Cp1251, MessageFileKind::BinContainer},
        {"{@:nnnn} gone", {{"{/STR}{@:0001}{STR}", "{/STR}{STR}"}}, {"6:7 marker"},
         "{@:0001} повреждена: здесь должна стоять метка «{@:0001}», а её нет"},
        {"{/STR} typed over", {{"{/STR}{@:0000}", "Ну/STR}{@:0000}"}}, {"4:1 marker", "4:1 lost-text"},
         "{/STR} повреждён: здесь должен стоять тег «{/STR}», а стоит «Ну/STR}»"},
        {"{/STR:END} typed over in a container", {{"{/STR:END}", "Да!TR:END}"}}, {"8:1 marker", "8:1 lost-text"},
         "а стоит «Да!TR:END}»", Saved::Cp1251, MessageFileKind::BinContainer},
        {"{MES:nnnn} typed over", {{"{MES:0006}", "Да:0006}"}}, {"1:1 marker", "1:1 lost-text"},
         "{MES:0006} повреждён: здесь должен стоять заголовок блока «{MES:0006}», а стоит «Да:0006}»"},
        {"{MES:nnnn} typed over in a container", {{"{MES:0006}", "Да:0006}"}}, {"1:11 marker", "1:11 lost-text"},
         "заголовок блока «{MES:0006}»", Saved::Cp1251, MessageFileKind::BinContainer},
        // Without the original: a piece of the marker where the numbers skip one.
        {"{@:nnnn} typed over, no original", {{"{/STR}{@:0000}{STR}{YELLOW}", "{/STR}Да!0000}{STR}{YELLOW}"}},
         {"4:7 marker", "4:7 lost-text"}, "а стоит «Да!0000}»", Saved::Cp1251, MessageFileKind::MesBlock, true, true,
         std::nullopt, false},
        {"{@:nnnn} without its brace, no original", {{"{@:0001}", "@:0001}"}}, {"6:7 marker"}, "«@:0001}»",
         Saved::Cp1251, MessageFileKind::BinContainer, true, true, std::nullopt, false},
        {"a clean translation", {{"Привет, странник!", "Здравствуй, друг!"}, {"Он живет у реки.", "Кузнец у реки."}}, {}},
    };
    return cases;
}

// GoogleTest finds this overload by argument lookup when it prints a parameter, so it must stay in
// the namespace of Case. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

class LintCases : public ::testing::TestWithParam<Case> {};

TEST_P(LintCases, FindsTheMistakeAtItsPlace) {
    const Case& c = GetParam();
    const auto file = DialogFile(c.Kind, true);
    std::string script = Decompiled(file, c.Kind, c.DecompiledWithAnsi);
    for (const Edit& edit : c.Edits) script = Edited(script, edit.From, edit.To);
    script = SavedAs(script, c.SavedAs);
    if (c.Kind == MessageFileKind::BinContainer) {
        // Every line but the first reads as in the .mes file's script.
        ASSERT_TRUE(script.starts_with("{BIN:0001}"));
    }
    const OriginalFile original{file, c.Kind};
    LintOptions options;
    options.AnsiShift = c.LintedWithAnsi;
    options.MaxWidth = c.MaxWidth;
    const auto result = LintScript(script, c.WithOriginal ? &original : nullptr, options);
    EXPECT_EQ(Places(result), c.Expected);
    if (!c.Expected.empty() && !result.Findings.empty()) {
        EXPECT_NE(result.Findings.front().Text.find(c.TextHas), std::string::npos) << result.Findings.front().Text;
    }
    std::size_t errors = 0;
    for (const auto& finding : result.Findings) errors += finding.Level == Severity::Error;
    EXPECT_EQ(result.Errors, errors);
    EXPECT_EQ(result.Warnings, result.Findings.size() - errors);
}

// Message 0002 (line 7) taken from the script the other setting wrote, the
// rest as the chosen setting wrote it: the untouched messages show that the
// chosen setting made the script, so the setting is not blamed for the one
// message pasted from elsewhere; with every message from the other setting,
// it is.
TEST(LintMode, APastedMessageAmongUntouchedOnesDoesNotBlameTheSetting) {
    const struct {
        bool Ansi;          // the script's and the lint's
        bool AllFromOther;  // every line from the other setting's script
        std::vector<std::string> ModeFindings;
    } cases[] = {
        {true, false, {}},
        {false, false, {}},
        {true, true, {"2:1 mode"}},
        {false, true, {"2:1 mode"}},
    };
    const auto lines = [](const std::string& script) {
        std::vector<std::string> out;
        for (std::size_t at = 0;;) {
            const std::size_t end = script.find("\r\n", at);
            out.push_back(script.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at));
            if (end == std::string::npos) return out;
            at = end + 2;
        }
    };
    for (const auto& c : cases) {
        const auto file = DialogFile(MessageFileKind::MesBlock, true);
        std::vector<std::string> chosen = lines(Decompiled(file, MessageFileKind::MesBlock, c.Ansi));
        const std::vector<std::string> other = lines(Decompiled(file, MessageFileKind::MesBlock, !c.Ansi));
        ASSERT_EQ(chosen.size(), other.size());
        ASSERT_NE(chosen[6], other[6]);
        std::string script;
        for (std::size_t i = 0; i < chosen.size(); ++i) script += c.AllFromOther || i == 6 ? other[i] : chosen[i];
        const OriginalFile original{file, MessageFileKind::MesBlock};
        LintOptions options;
        options.AnsiShift = c.Ansi;
        std::vector<std::string> modeFindings;
        for (const std::string& place : Places(LintScript(script, &original, options)))
            if (place.ends_with(" mode")) modeFindings.push_back(place);
        EXPECT_EQ(modeFindings, c.ModeFindings) << "ansi " << c.Ansi << ", all from the other " << c.AllFromOther;
    }
}

// A message cut off by its end, as a damaged file holds it, ends in an
// ordinary code, not in an end tag: codes dropped at its end have no later
// code of the original to stand before, and are named at its marker.
TEST(LintTagParity, CodesDroppedAtTheEndOfAMessageWithoutItsEndTag) {
    using scrivolt::generator::MessageWriter;
    MessageWriter cut(false, true);
    cut.OpenString();
    cut.Control(0x04);  // {YELLOW}
    cut.Text(Cp1251("Купить меч за "));
    cut.Control(0xE0);  // {VAR:E0}
    cut.Text(Cp1251(" золотых"));
    cut.Control(0x02);  // {RED}, and no end code
    MessageWriter next(false, true);
    next.OpenString();
    next.Text(Cp1251("Он живет у реки."));
    next.CloseString(0x80);
    const std::vector<scrivolt::generator::Bytes> messages{cut.Take(), next.Take()};
    const auto file = scrivolt::generator::LayOutMesBlock(messages);
    const std::string script = Decompiled(file, MessageFileKind::MesBlock, true);
    const OriginalFile original{file, MessageFileKind::MesBlock};
    const struct {
        Edit Dropped;
        std::vector<std::string> Expected;
        const char* FirstHas;  // UTF-8
    } cases[] = {
        {{"золотых{RED}", "золотых"}, {"2:31 tag-parity", "4:15 counts"}, "{@:0000}: нет {RED}, который есть здесь"},
        {{"{VAR:E0} золотых{RED}", " золотых"},
         {"2:23 tag-parity", "2:23 tag-parity", "4:15 counts"},
         "{@:0000}: нет {VAR:E0}, который есть здесь"},
    };
    LintOptions options;
    options.AnsiShift = true;
    for (const auto& c : cases) {
        const std::string edited = Edited(script, c.Dropped.From, c.Dropped.To);
        const auto result = LintScript(edited, &original, options);
        EXPECT_EQ(Places(result), c.Expected) << c.Dropped.From;
        ASSERT_FALSE(result.Findings.empty());
        EXPECT_NE(result.Findings.front().Text.find(c.FirstHas), std::string::npos) << result.Findings.front().Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Mistakes, LintCases, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name;
    // GoogleTest accepts only ASCII letters, digits and underscores in a test name. The cast keeps
    // the negative char values of Cyrillic bytes out of isalnum, where they would be undefined
    // behaviour.
    for (const char c : std::string(info.param.Name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    // The index keeps names apart when replaced characters make them alike; "one bare LF", the
    // fourth row, becomes one_bare_LF_3.
    return name + "_" + std::to_string(info.index);
});

}  // namespace
