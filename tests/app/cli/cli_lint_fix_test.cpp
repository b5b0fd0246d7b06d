// End-to-end tests of "scrivolt-cli lint --fix": each script mended is kept
// as .bak and named in a line, one with nothing to mend is not touched, and
// the lint's findings, summary and exit status follow as plain lint gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "tests/app/cli/message_files.h"
#include "tests/support/run_program.h"
#include "tests/support/workspace.h"
#include "tools/message_generator/message_writer.h"

namespace {

using testing_support::RunProgram;
using testing_support::SplitLines;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

// One message in white with the game's letters:
//   {MES:0001}{STR}{WHITE}
//   Он живет у реки.
//   Доброе утро!
//   {/STR}{@:0000}{/MES:0001}
testing_support::Bytes RiverFile() {
    using scrivolt::generator::Windows1251;
    scrivolt::generator::MessageWriter writer(false, true);
    writer.OpenString();
    writer.Control(0x00);
    writer.Text(Windows1251("Он живет у реки."));
    writer.LineBreak();
    writer.Text(Windows1251("Доброе утро!"));
    writer.CloseString(0x80);
    const std::vector<testing_support::Bytes> messages{writer.Take()};
    return scrivolt::generator::LayOutMesBlock(messages);
}

// The script as an editor saved it in UTF-8 with LF ends, `from` replaced by `to`.
std::string InUtf8WithLf(std::string script, const std::string& from, const std::string& to) {
    std::erase(script, '\r');
    std::string utf8 = platform::Cp1251ToUtf8(script);
    const std::size_t at = utf8.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return utf8.replace(at, from.size(), to);
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// a.mes and c.mes hold RiverFile, b.mes "Hello" and "World"; decompiled with --ansi.
struct FixWorkspace {
    Workspace Ws;
    std::string River;  // the decompiler's script of RiverFile
    std::string Hello;

    FixWorkspace() {
        Ws.WriteFile("src/a.mes", RiverFile());
        Ws.WriteFile("src/b.mes", cli_testing::Block({"00 80 FF 00 28 45 4C 4C 4F FF FD 37 4F 52 4C 44 FF FF 00 80"}));
        Ws.WriteFile("src/c.mes", RiverFile());
        EXPECT_EQ(RunProgram(Cli, {"decompile", "--ansi", "-C", Ws.RootUtf8()}, "/").ExitCode, 0);
        River = Ws.ReadText("txt/a.mes.txt");
        Hello = Ws.ReadText("txt/b.mes.txt");
    }
};

TEST(CliLintFix, MendsKeepsTheBackupNamesEachScriptThenLints) {
    FixWorkspace w;
    const Workspace& ws = w.Ws;
    const std::string brokenA = InUtf8WithLf(w.River, "живет", "живёт");  // every mistake at once
    const std::string brokenC = InUtf8WithLf(w.River, "реки.", "реки 😀.");
    ws.WriteText("txt/a.mes.txt", brokenA);
    ws.WriteText("txt/c.mes.txt", brokenC);
    const auto old = std::filesystem::last_write_time(ws.Path("txt/b.mes.txt")) - std::chrono::hours(1);
    std::filesystem::last_write_time(ws.Path("txt/b.mes.txt"), old);

    const auto result = RunProgram(Cli, {"lint", "--fix", "--ansi"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    const auto lines = SplitLines(result.Stdout);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "txt/a.mes.txt: исправлено: UTF-8 → Windows-1251; концы строк → CR LF: 3; «ё» → «е»: 1; "
                         "прежний скрипт сохранён как a.mes.txt.bak",
                         "txt/c.mes.txt:2:17: не исправлено: скрипт сохранён в UTF-8, а символа «😀» (U+1F600) нет в "
                         "Windows-1251; уберите или замените его и исправьте скрипт снова (lint --fix или «Исправить»)",
                         // The lint of the scripts as they now stand.
                         "txt/c.mes.txt:1:23: error: {@:0000}: конец строки LF без CR; всего таких в файле: 3 (LF "
                         "без CR: 3); сохраните файл с концами строк CR LF (Windows) [line-ends]",
                         "txt/c.mes.txt:2:1: error: {@:0000}: «О» записан в UTF-8 (байты D0 9E); сохраните файл в "
                         "кодировке Windows-1251 [encoding]",
                         "Проверено скриптов: 3, ошибок: 2, предупреждений: 0, сообщений не как в оригинале: 1 из 3",
                     }));
    EXPECT_TRUE(result.Stderr.empty()) << result.Stderr;

    EXPECT_EQ(ws.ReadText("txt/a.mes.txt"), w.River);
    EXPECT_EQ(ws.ReadText("txt/a.mes.txt.bak"), brokenA);
    EXPECT_EQ(ws.ReadText("txt/c.mes.txt"), brokenC);
    EXPECT_EQ(ws.ReadText("txt/b.mes.txt"), w.Hello);
    EXPECT_EQ(std::filesystem::last_write_time(ws.Path("txt/b.mes.txt")), old);
    EXPECT_EQ(FolderNames(ws.Path("txt")),
              (std::vector<std::string>{"a.mes.txt", "a.mes.txt.bak", "b.mes.txt", "c.mes.txt"}));

    // Once more: nothing left to mend but the character the fix cannot.
    const auto again = RunProgram(Cli, {"lint", "--fix", "--ansi"}, ws.Root());
    EXPECT_EQ(again.ExitCode, 1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(SplitLines(again.Stdout), (std::vector<std::string>(lines.begin() + 1, lines.end())));
    EXPECT_EQ(ws.ReadText("txt/a.mes.txt.bak"), brokenA);
}

TEST(CliLintFix, MendsOnlyTheScriptsNamedWithTheChosenSetting) {
    FixWorkspace w;
    const Workspace& ws = w.Ws;
    std::string typed = w.River;
    typed.replace(typed.find("\xE6\xE8\xE2\xE5\xF2"), 5, "\xE6\xE8\xE2\xB8\xF2");  // "живёт" in Windows-1251
    ws.WriteText("txt/a.mes.txt", typed);
    ws.WriteText("txt/c.mes.txt", typed);
    struct Case {
        std::vector<std::string> Arguments;
        std::vector<std::string> Lines;
        int ExitCode;
    };
    // Without the shift the game has the character: nothing to mend. The
    // folder was decompiled with it, and the first line says so.
    const Case cases[] = {
        {{"lint", "--fix", "--no-ansi", "a.mes.txt"},
         {"Внимание: скрипты этой папки декомпилированы с --ansi (так записано в scrivolt.ini), а команда запущена "
          "с --no-ansi; уберите этот ключ, и настройка возьмётся из scrivolt.ini",
          "Проверено скриптов: 1, ошибок: 0, предупреждений: 0, сообщений не как в оригинале: 1 из 1"},
         0},
        {{"lint", "--fix", "--ansi", "txt/c.mes.txt"},
         {"txt/c.mes.txt: исправлено: «ё» → «е»: 1; прежний скрипт сохранён как c.mes.txt.bak",
          "Проверено скриптов: 1, ошибок: 0, предупреждений: 0, сообщений не как в оригинале: 0 из 1"},
         0},
    };
    for (const Case& c : cases) {
        const auto result = RunProgram(Cli, c.Arguments, ws.Root());
        EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Arguments.back() << result.Stderr;
        EXPECT_EQ(SplitLines(result.Stdout), c.Lines);
    }
    EXPECT_EQ(ws.ReadText("txt/a.mes.txt"), typed);
    EXPECT_FALSE(ws.Exists("txt/a.mes.txt.bak"));
    EXPECT_EQ(ws.ReadText("txt/c.mes.txt"), w.River);
    EXPECT_EQ(ws.ReadText("txt/c.mes.txt.bak"), typed);
}

// A backup that cannot take the previous script's place ends the run: the
// scripts before it are mended and named, it stays as it was, no temporary
// file is left, and nothing is linted.
TEST(CliLintFix, AFailedWriteLeavesTheScriptAndExitsWithTwo) {
    FixWorkspace w;
    const Workspace& ws = w.Ws;
    const std::string broken = InUtf8WithLf(w.River, "живет", "живёт");
    ws.WriteText("txt/a.mes.txt", broken);
    ws.WriteText("txt/c.mes.txt", broken);
    std::filesystem::create_directories(ws.Path("txt/c.mes.txt.bak/kept"));

    const auto result = RunProgram(Cli, {"lint", "--fix", "--ansi"}, ws.Root());
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(SplitLines(result.Stdout),
              (std::vector<std::string>{"txt/a.mes.txt: исправлено: UTF-8 → Windows-1251; концы строк → CR LF: 3; "
                                        "«ё» → «е»: 1; прежний скрипт сохранён как a.mes.txt.bak"}));
    EXPECT_NE(result.Stderr.find("/txt/c.mes.txt.bak\""), std::string::npos) << result.Stderr;
    EXPECT_NE(result.Stderr.find("(error " + std::to_string(EISDIR) + ")"), std::string::npos) << result.Stderr;
    EXPECT_EQ(ws.ReadText("txt/a.mes.txt"), w.River);
    EXPECT_EQ(ws.ReadText("txt/c.mes.txt"), broken);
    EXPECT_EQ(FolderNames(ws.Path("txt")),
              (std::vector<std::string>{"a.mes.txt", "a.mes.txt.bak", "b.mes.txt", "c.mes.txt", "c.mes.txt.bak"}));
}

}  // namespace
