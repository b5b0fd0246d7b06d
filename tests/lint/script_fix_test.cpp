// The fix on each mechanical mistake made in a script the decompiler wrote
// from a generated message file: it gives back the decompiler's script byte
// for byte, and leaves alone what the lint names no stand-in for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lint/script_fix.h"
#include "lint/script_lint.h"
#include "lint/workspace_fix.h"
#include "platform/cp1251.h"
#include "tools/message_generator/message_writer.h"
#include "tests/lint/lint_fixture.h"

namespace {

using lint_testing::Decompiled;
using lint_testing::DialogFile;
using lint_testing::Edited;
using lint_testing::StandInFile;
using scrivolt::MessageFileKind;
using scrivolt::lint::FixedLine;
using scrivolt::lint::FixScript;
using scrivolt::lint::LintOptions;
using scrivolt::lint::OriginalFile;

enum class Ends { CrLf, Lf, Cr };

// How the translator's editor saved the file.
struct Saving {
    bool Utf8 = false;
    bool Bom = false;
    Ends LineEnds = Ends::CrLf;
};

std::string SavedAs(const std::string& script, Saving saving) {
    std::string text;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '\r' && i + 1 < script.size() && script[i + 1] == '\n' && saving.LineEnds != Ends::CrLf) {
            text += saving.LineEnds == Ends::Lf ? '\n' : '\r';
            ++i;
        } else {
            text += script[i];
        }
    }
    if (saving.Utf8) text = platform::Cp1251ToUtf8(text);
    return saving.Bom ? "\xEF\xBB\xBF" + text : text;
}

enum class From { Dialog, StandIns };

struct Edit {
    const char* From;  // UTF-8, \r\n as in the script
    const char* To;
};

// The stand-ins of StandInFile, as a translator types them.
const std::vector<Edit> TypedCharacters = {
    {"Еще - N1...\"", "Ещё — №1…»"},
    {"он: \"", "он: «"},
    {"\"Елка\" и 'все' - тоже", "“Ёлка” и ‘всё’ –\u00A0тоже"},
};
// By their first place in the script.
constexpr const char* TypedCharactersLine =
    "««» → «\"»: 1, «ё» → «е»: 2, «—» → «-»: 1, «№» → «N»: 1, «…» → «...»: 1, «»» → «\"»: 1, «“» → «\"»: 1, "
    "«Ё» → «Е»: 1, «”» → «\"»: 1, «‘» → «'»: 1, «’» → «'»: 1, «–» → «-»: 1, неразрывный пробел → пробел: 1";

struct Case {
    const char* Name;
    From File = From::Dialog;
    std::vector<Edit> Typed = {};
    Saving Saved = {};
    // What the fix reports, less "txt/s.txt: исправлено: "; empty: it changes nothing.
    std::string Changes = "";
    // The edits the fix leaves in the decompiler's script.
    std::vector<Edit> Kept = {};
    bool DecompiledWithAnsi = true;
    bool FixedWithAnsi = true;
    MessageFileKind Kind = MessageFileKind::MesBlock;
    bool WithOriginal = true;
    bool MadeWithAnsi = true;  // the game's letters at the codes the shift gives them
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"saved as UTF-8", From::Dialog, {}, {.Utf8 = true}, "UTF-8 → Windows-1251"},
        {"saved as UTF-8 with BOM", From::Dialog, {}, {.Utf8 = true, .Bom = true}, "UTF-8 с BOM → Windows-1251"},
        {"saved with LF ends", From::Dialog, {}, {.LineEnds = Ends::Lf}, "концы строк → CR LF: 11"},
        {"saved with CR ends", From::Dialog, {}, {.LineEnds = Ends::Cr}, "концы строк → CR LF: 11"},
        {"one bare LF among CR LF", From::Dialog, {{"!\r\nДобро", "!\nДобро"}}, {}, "концы строк → CR LF: 1"},
        // Without the shift the game's letters read as 80 to BF, the byte 98 among them.
        {"saved as UTF-8, made without the ANSI shift", From::StandIns, {}, {.Utf8 = true}, "UTF-8 → Windows-1251",
         {}, false, false},
        {"stand-ins typed", From::StandIns, TypedCharacters, {}, TypedCharactersLine},
        {"stand-ins typed in a container", From::StandIns, TypedCharacters, {}, TypedCharactersLine, {}, true, true,
         MessageFileKind::BinContainer},
        {"everything at once", From::StandIns, TypedCharacters, {.Utf8 = true, .LineEnds = Ends::Lf},
         std::string("UTF-8 → Windows-1251; концы строк → CR LF: 3; ") + TypedCharactersLine},
        {"everything at once, with BOM and CR ends, in a container", From::StandIns, TypedCharacters,
         {.Utf8 = true, .Bom = true, .LineEnds = Ends::Cr},
         std::string("UTF-8 с BOM → Windows-1251; концы строк → CR LF: 3; ") + TypedCharactersLine, {}, true, true,
         MessageFileKind::BinContainer},
        {"everything at once, without an original", From::Dialog, {{"живет", "живёт"}},
         {.Utf8 = true, .LineEnds = Ends::Lf}, "UTF-8 → Windows-1251; концы строк → CR LF: 11; «ё» → «е»: 1", {}, true,
         true, MessageFileKind::MesBlock, false},
        // What the fix leaves.
        {"a clean script", From::Dialog},
        {"a clean translation", From::Dialog, {{"Привет, странник!", "Здравствуй, друг!"}}, {}, "",
         {{"Привет, странник!", "Здравствуй, друг!"}}},
        {"a character without a stand-in", From::Dialog, {{"живет", "жи\tвёт"}}, {}, "«ё» → «е»: 1",
         {{"живет", "жи\tвет"}}},
        {"the setting that has the characters", From::StandIns, TypedCharacters, {}, "", TypedCharacters, false, false,
         MessageFileKind::MesBlock, true, false},
        // Linted with the shift, a script made without it has 80 to BF in
        // every message: the mode finding explains them all.
        {"the other setting's script", From::Dialog, {{"!", "?"}}, {}, "", {{"!", "?"}}, false, true},
        {"the other setting's script in UTF-8", From::Dialog, {}, {.Utf8 = true, .LineEnds = Ends::Lf},
         "UTF-8 → Windows-1251; концы строк → CR LF: 11", {}, false, true},
    };
    return cases;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

std::string WithEdits(std::string script, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) script = Edited(script, edit.From, edit.To);
    return script;
}

class FixCases : public ::testing::TestWithParam<Case> {};

TEST_P(FixCases, GivesBackTheDecompilersScript) {
    const Case& c = GetParam();
    const auto file = c.File == From::Dialog ? DialogFile(c.Kind, c.MadeWithAnsi) : StandInFile(c.Kind, c.MadeWithAnsi);
    const std::string decompiled = Decompiled(file, c.Kind, c.DecompiledWithAnsi);
    if (c.File == From::StandIns && c.MadeWithAnsi && !c.DecompiledWithAnsi) {
        ASSERT_NE(decompiled.find('\x98'), std::string::npos);
    }
    const std::string script = SavedAs(WithEdits(decompiled, c.Typed), c.Saved);
    const OriginalFile original{file, c.Kind};
    LintOptions options;
    options.AnsiShift = c.FixedWithAnsi;

    const auto fix = FixScript(script, c.WithOriginal ? &original : nullptr, options);
    EXPECT_EQ(fix.Text, WithEdits(decompiled, c.Kept));
    EXPECT_FALSE(fix.Unconverted);
    EXPECT_EQ(FixedLine("s.txt", fix.Changes, false),
              c.Changes.empty() ? "txt/s.txt: исправлено: " : "txt/s.txt: исправлено: " + c.Changes);
    EXPECT_EQ(fix.Changes.empty(), c.Changes.empty());
    // Once mended, nothing is left to mend.
    EXPECT_TRUE(FixScript(fix.Text, c.WithOriginal ? &original : nullptr, options).Changes.empty());
}

INSTANTIATE_TEST_SUITE_P(Mistakes, FixCases, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.Name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
});

// A character Windows-1251 has no byte for leaves a UTF-8 script as it is,
// named by its line and its column in characters.
TEST(FixScript, LeavesAUtf8ScriptWithAnUnconvertibleCharacterAsItIs) {
    struct Unconvertible {
        const char* Name;
        const char* From;  // UTF-8
        const char* To;
        Saving Saved;
        std::size_t Line;
        std::size_t Column;
        const char* Character;
        char32_t CodePoint;
    };
    const Unconvertible cases[] = {
        {"an emoji", "у реки.", "у реки 😀.", {.Utf8 = true}, 7, 17, "😀", 0x1F600},
        {"an emoji, LF ends", "у реки.", "у реки 😀.", {.Utf8 = true, .LineEnds = Ends::Lf}, 7, 17, "😀", 0x1F600},
        {"an emoji, CR ends", "у реки.", "у реки 😀.", {.Utf8 = true, .LineEnds = Ends::Cr}, 7, 17, "😀", 0x1F600},
        {"a Latin letter after the BOM", "{MES:0006}", "é{MES:0006}", {.Utf8 = true, .Bom = true}, 1, 1, "é", 0xE9},
        {"the first of two", "Он живет", "Он ж✓ивет ✗", {.Utf8 = true}, 7, 5, "✓", 0x2713},
    };
    const auto file = DialogFile(MessageFileKind::MesBlock, true);
    const OriginalFile original{file, MessageFileKind::MesBlock};
    LintOptions options;
    options.AnsiShift = true;
    for (const auto& c : cases) {
        std::string script = SavedAs(Decompiled(file, MessageFileKind::MesBlock, true), c.Saved);
        const std::size_t at = script.find(c.From);
        ASSERT_NE(at, std::string::npos) << c.Name;
        script.replace(at, std::string_view(c.From).size(), c.To);

        const auto fix = FixScript(script, &original, options);
        EXPECT_EQ(fix.Text, script) << c.Name;
        EXPECT_TRUE(fix.Changes.empty()) << c.Name;
        ASSERT_TRUE(fix.Unconverted) << c.Name;
        EXPECT_EQ(fix.Unconverted->Line, c.Line) << c.Name;
        EXPECT_EQ(fix.Unconverted->Column, c.Column) << c.Name;
        EXPECT_EQ(fix.Unconverted->Character, c.Character) << c.Name;
        EXPECT_EQ(fix.Unconverted->CodePoint, c.CodePoint) << c.Name;
    }
}

TEST(FixScript, NamesTheUnconvertibleCharacterAndWhatToDo) {
    scrivolt::lint::Unconvertible character;
    character.Character = "😀";
    character.CodePoint = 0x1F600;
    character.Line = 7;
    character.Column = 16;
    EXPECT_EQ(scrivolt::lint::UnconvertedLine("dialog.mes.txt", character),
              "txt/dialog.mes.txt:7:16: не исправлено: скрипт сохранён в UTF-8, а символа «😀» (U+1F600) нет в "
              "Windows-1251; уберите или замените его и исправьте скрипт снова (lint --fix или «Исправить»)");
}

// A file that is not UTF-8 throughout, or text that reads as UTF-8 only
// where the lint blames nothing, stays as it is.
TEST(FixScript, ConvertsOnlyAFileThatIsUtf8ThroughoutWhereTheEncodingCheckFindsIt) {
    LintOptions options;
    options.AnsiShift = false;
    const auto expectKept = [&](const std::string& script, const scrivolt::generator::Bytes& file, const char* name) {
        const OriginalFile original{file, MessageFileKind::MesBlock};
        ASSERT_FALSE(scrivolt::lint::LintScript(script, &original, options).Findings.empty()) << name;
        const auto fix = FixScript(script, &original, options);
        EXPECT_EQ(fix.Text, script) << name;
        EXPECT_TRUE(fix.Changes.empty()) << name;
        EXPECT_FALSE(fix.Unconverted) << name;
    };

    const auto dialog = DialogFile(MessageFileKind::MesBlock, true);
    expectKept(platform::Cp1251ToUtf8(Decompiled(dialog, MessageFileKind::MesBlock, false)) + "\xC0", dialog,
               "UTF-8 but for one byte");

    // Without the shift, "Рё" (D0 B8) in the original is UTF-8 for "и" too;
    // an edit of that message that keeps it is not blamed for it.
    scrivolt::generator::MessageWriter writer(false, false);
    writer.OpenString();
    writer.Text("Pay \xD0\xB8 go");
    writer.CloseString(0x80);
    const std::vector<scrivolt::generator::Bytes> messages{writer.Take()};
    const auto pairs = scrivolt::generator::LayOutMesBlock(messages);
    std::string script = Decompiled(pairs, MessageFileKind::MesBlock, false);
    const std::size_t at = script.find(" go");
    ASSERT_NE(at, std::string::npos);
    expectKept(script.replace(at, 3, " go on, friend, walk"), pairs, "UTF-8 throughout, where the original reads so too");
}

}  // namespace
