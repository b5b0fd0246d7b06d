// A mistake never replaces a good message file: each mistake a translator
// makes, in a script decompiled from a generated file, is refused by the
// compile (the previous file kept, the findings and one line logged, the
// batch going on, exit 3); once mended by lint --fix or by the edit the
// findings show, the script compiles to the original's bytes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "tests/support/run_program.h"
#include "tests/support/workspace.h"
#include "tools/message_generator/message_writer.h"

namespace {

using scrivolt::generator::Bytes;
using scrivolt::generator::MessageWriter;
using testing_support::RunProgram;
using testing_support::SplitLines;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

// Russian text for the ANSI shift, as the compiler writes it, or Latin text
// that reads alike with either setting.
std::vector<Bytes> DialogMessages(bool bin, bool russian = true) {
    std::vector<Bytes> messages;
    for (const char* text : russian ? std::vector{"Привет, странник!", "Он живет у реки."} : std::vector{"Hello!"}) {
        MessageWriter writer(bin, true);
        writer.OpenString();
        writer.Control(0x00);  // {WHITE}
        writer.Text(scrivolt::generator::Windows1251(text));
        writer.CloseString(0x80);
        messages.push_back(writer.Take());
    }
    return messages;
}

Bytes DialogMes() { return scrivolt::generator::LayOutMesBlock(DialogMessages(false)); }
Bytes LatinMes() { return scrivolt::generator::LayOutMesBlock(DialogMessages(false, false)); }
Bytes DialogBin() {
    const std::vector<scrivolt::generator::MessageList> blocks{DialogMessages(true)};
    return scrivolt::generator::LayOutBinContainer(blocks);
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

struct Mistake {
    const char* Label;
    std::function<std::string(const std::string&)> Make;  // the decompiled script, as the translator leaves it
    std::vector<std::string> CompileArguments;            // as the translator then compiles
    std::vector<std::string> Mend;                        // a command that mends it; none: put the script back
    const char* Finding;                                  // the check the refusal shows
};

TEST(CliCompileGate, EachMistakeIsRefusedAndCompilesBackOnceMended) {
    const Mistake mistakes[] = {
        {"saved as UTF-8", [](const std::string& s) { return platform::Cp1251ToUtf8(s); }, {}, {"lint", "--fix"},
         "[encoding]"},
        {"saved as UTF-8 with BOM", [](const std::string& s) { return "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(s); },
         {}, {"lint", "--fix"}, "[encoding]"},
        {"saved with LF line ends", WithoutCarriageReturns, {}, {"lint", "--fix"}, "[line-ends]"},
        {"ё typed", [](const std::string& s) { return Replaced(s, "\xE6\xE8\xE2\xE5\xF2", "\xE6\xE8\xE2\xB8\xF2"); },
         {}, {"lint", "--fix"}, "[charset]"},
        {"marker typed over", [](const std::string& s) { return Replaced(s, "{@:0000}", "\xC4\xE0!0000}"); }, {}, {},
         "error:"},
        {"lone brace", [](const std::string& s) { return Replaced(s, "\xCF\xF0\xE8", "\xCF\xF0{\xE8"); }, {}, {},
         "[brace]"},
        {"compiled with the other setting", [](const std::string& s) { return s; }, {"--no-ansi"}, {}, "[mode]"},
    };
    for (const Mistake& mistake : mistakes) {
        for (const bool bin : {false, true}) {
            SCOPED_TRACE(std::string(mistake.Label) + (bin ? " (container)" : ""));
            Workspace ws;
            const std::string name = bin ? "message_00.bin" : "dialog.mes";
            const Bytes original = bin ? DialogBin() : DialogMes();
            ws.WriteFile("src/" + name, original);
            ws.WriteFile("src/other.mes", LatinMes());
            ASSERT_EQ(RunProgram(Cli, {"decompile", "--ansi"}, ws.Root()).ExitCode, 0);
            ASSERT_EQ(RunProgram(Cli, {"compile"}, ws.Root()).ExitCode, 0);
            ASSERT_EQ(ws.ReadFile("dst/" + name), original);
            const std::string decompiled = ws.ReadText("txt/" + name + ".txt");
            ws.WriteText("txt/" + name + ".txt", mistake.Make(decompiled));
            std::filesystem::remove(ws.Path("dst/other.mes"));

            std::vector<std::string> compile{"compile"};
            compile.insert(compile.end(), mistake.CompileArguments.begin(), mistake.CompileArguments.end());
            const auto refused = RunProgram(Cli, compile, ws.Root());
            EXPECT_EQ(refused.ExitCode, 3) << refused.Stdout << refused.Stderr;
            EXPECT_EQ(ws.ReadFile("dst/" + name), original);
            EXPECT_TRUE(ws.Exists("dst/other.mes"));  // the batch went on
            const auto lines = SplitLines(refused.Stdout);
            const auto refusal = std::find(lines.begin(), lines.end(), name + ".txt: есть ошибки, файл сообщений не записан");
            ASSERT_NE(refusal, lines.end()) << refused.Stdout;
            ASSERT_NE(refusal, lines.begin());
            EXPECT_TRUE((refusal - 1)->starts_with("txt/" + name + ".txt:")) << *(refusal - 1);
            EXPECT_NE(refused.Stdout.find(mistake.Finding), std::string::npos) << refused.Stdout;
            EXPECT_EQ(lines.back(), "...всё.");

            if (mistake.Mend.empty()) {
                if (mistake.CompileArguments.empty()) ws.WriteText("txt/" + name + ".txt", decompiled);
            } else {
                const auto mended = RunProgram(Cli, mistake.Mend, ws.Root());
                EXPECT_EQ(mended.ExitCode, 0) << mended.Stdout << mended.Stderr;
                EXPECT_EQ(ws.ReadText("txt/" + name + ".txt"), decompiled);
            }
            const auto compiled = RunProgram(Cli, {"compile"}, ws.Root());
            EXPECT_EQ(compiled.ExitCode, 0) << compiled.Stdout << compiled.Stderr;
            EXPECT_EQ(ws.ReadFile("dst/" + name), original);
        }
    }
}

// For the expert who means it: --force compiles as before, refusing nothing.
TEST(CliCompileGate, ForceWritesEveryScript) {
    Workspace ws;
    ws.WriteFile("src/dialog.mes", DialogMes());
    ASSERT_EQ(RunProgram(Cli, {"decompile", "--ansi"}, ws.Root()).ExitCode, 0);
    ws.WriteText("txt/dialog.mes.txt", Replaced(ws.ReadText("txt/dialog.mes.txt"), "{WHITE}", "{WHITE}{GREY}"));
    const auto forced = RunProgram(Cli, {"compile", "--force"}, ws.Root());
    EXPECT_EQ(forced.ExitCode, 0) << forced.Stdout;
    EXPECT_EQ(SplitLines(forced.Stdout),
              (std::vector<std::string>{"Компиляция...", "DIALOG.MES", "Такого не знаю: {GREY}, проверяй исходник!",
                                        "Размер (ориг/всего): 2/2", "...всё."}));
    EXPECT_EQ(ws.ReadFile("dst/dialog.mes"), DialogMes());  // the unknown tag writes nothing
}

}  // namespace
