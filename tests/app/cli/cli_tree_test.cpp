// scrivolt-cli on a src/ with folders, as Crateling extracts an archive:
// every command takes the tree, writes the same tree and names files by
// their relative path; links to folders are named and never followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/workspace.h"
#include "tools/sample/sample_workspace.h"

namespace {

using testing_support::Bytes;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::SplitLines;
using testing_support::Workspace;
namespace fs = std::filesystem;

const fs::path Cli = SCRIVOLT_CLI_PATH;

// "Дверь заперта." in Windows-1251, a message of the sample's dialog.mes.
const std::string LockedCp1251 = "\xC4\xE2\xE5\xF0\xFC \xE7\xE0\xEF\xE5\xF0\xF2\xE0.";

Bytes SampleFile(const std::string& name) {
    for (const auto& file : scrivolt::sample::SampleFiles())
        if (file.Name == name) return file.Bytes;
    throw std::runtime_error("no sample file " + name);
}

// Where each sample file goes in the tree: two files named dialog.mes with
// other bytes, a container in a folder, and files at the top.
const std::map<std::string, std::string> TreeFiles = {
    {"empty.mes", "empty.mes"},
    {"msg/jp/talk/dialog.mes", "dialog.mes"},
    {"msg/en/talk/dialog.mes", "mixed.mes"},
    {"msg/message_01.bin", "message_01.bin"},
    {"message_00.bin", "message_00.bin"},
};

void Plant(const Workspace& ws, const std::string& folder) {
    for (const auto& [path, sample] : TreeFiles) {
        fs::create_directories(ws.Path(folder + "/" + path).parent_path());
        ws.WriteFile(folder + "/" + path, SampleFile(sample));
    }
}

// Every file below `folder`, by relative path with "/".
std::map<std::string, Bytes> TreeOf(const Workspace& ws, const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& item : fs::recursive_directory_iterator(ws.Path(folder))) {
        if (!item.is_regular_file()) continue;
        const std::string relative = testing_support::GenericUtf8(fs::relative(item.path(), ws.Path(folder)));
        files[relative] = ws.ReadFile(folder + "/" + relative);
    }
    return files;
}

// The log lines that name files (in capitals), in order.
std::vector<std::string> FileLines(const std::string& output) {
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(output))
        if (line.find(".MES") != std::string::npos || line.find(".BIN") != std::string::npos) lines.push_back(line);
    return lines;
}

ProgramResult RunIn(const Workspace& ws, std::vector<std::string> arguments) {
    arguments.push_back("-C");
    arguments.push_back(ws.RootUtf8());
    return RunProgram(Cli, arguments, "/");
}

TEST(CliTree, DecompileCompileAndCheckKeepTheTree) {
    Workspace ws;
    Plant(ws, "src");
    const ProgramResult decompiled = RunIn(ws, {"decompile", "--ansi"});
    ASSERT_EQ(decompiled.ExitCode, 0) << decompiled.Stderr;
    EXPECT_EQ(FileLines(decompiled.Stdout),
              (std::vector<std::string>{"EMPTY.MES", "MSG/EN/TALK/DIALOG.MES", "MSG/JP/TALK/DIALOG.MES",
                                        "MESSAGE_00.BIN", "MSG/MESSAGE_01.BIN"}));
    // Each script is the one a flat src gives for the same file.
    Workspace flat;
    for (const auto& [path, sample] : TreeFiles) flat.WriteFile("src/" + sample, SampleFile(sample));
    ASSERT_EQ(RunIn(flat, {"decompile", "--ansi"}).ExitCode, 0);
    std::map<std::string, Bytes> expectedScripts;
    for (const auto& [path, sample] : TreeFiles) expectedScripts[path + ".txt"] = flat.ReadFile("txt/" + sample + ".txt");
    EXPECT_TRUE(TreeOf(ws, "txt") == expectedScripts);
    // Jobs at once make the same folders, files and lines as one at a time.
    Workspace parallel;
    Plant(parallel, "src");
    const ProgramResult inParallel = RunIn(parallel, {"decompile", "--ansi", "-j", "4"});
    EXPECT_EQ(inParallel.Stdout, decompiled.Stdout);
    EXPECT_TRUE(TreeOf(parallel, "txt") == expectedScripts);

    const ProgramResult compiled = RunIn(ws, {"compile"});
    ASSERT_EQ(compiled.ExitCode, 0) << compiled.Stdout << compiled.Stderr;
    EXPECT_TRUE(TreeOf(ws, "dst") == TreeOf(ws, "src"));

    const ProgramResult checked = RunIn(ws, {"check"});
    EXPECT_EQ(checked.ExitCode, 0) << checked.Stderr;
    EXPECT_EQ(SplitLines(checked.Stdout),
              (std::vector<std::string>{"empty.mes: identical", "msg/en/talk/dialog.mes: identical",
                                        "msg/jp/talk/dialog.mes: identical", "message_00.bin: identical",
                                        "msg/message_01.bin: identical"}));

    // A script edited in a folder: the next decompile keeps it beside itself.
    const std::string script = "txt/msg/jp/talk/dialog.mes.txt";
    std::string text = ws.ReadText(script);
    text.replace(text.find(LockedCp1251), LockedCp1251.size(), "\xCE\xF2\xEA\xF0\xFB\xF2\xEE.");
    ws.WriteText(script, text);
    const ProgramResult again = RunIn(ws, {"decompile"});
    ASSERT_EQ(again.ExitCode, 0) << again.Stderr;
    const std::vector<std::string> lines = SplitLines(again.Stdout);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "msg/jp/talk/dialog.mes.txt: прежний скрипт сохранён как msg/jp/talk/dialog.mes.txt.bak"),
              lines.end())
        << again.Stdout;
    EXPECT_EQ(ws.ReadText(script + ".bak"), text);
}

TEST(CliTree, LintExportImportAndStatusTakeTheTree) {
    Workspace ws;
    Plant(ws, "src");
    ASSERT_EQ(RunIn(ws, {"decompile", "--ansi"}).ExitCode, 0);
    const std::string script = "txt/msg/jp/talk/dialog.mes.txt";
    const std::string untouched = ws.ReadText(script);
    // A broken closing tag in one script of a folder: named by its path, and
    // its original, the jp dialog.mes and not the en one, is found.
    std::string broken = untouched;
    broken.replace(broken.find("{/STR}"), 6, "{/STR");
    ws.WriteText(script, broken);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"lint"}, {"lint", script}, {"lint", "msg/jp/talk/dialog.mes.txt"}}) {
        SCOPED_TRACE(arguments.back());
        const ProgramResult linted = RunIn(ws, arguments);
        EXPECT_EQ(linted.ExitCode, 1) << linted.Stdout << linted.Stderr;
        for (const std::string& line : SplitLines(linted.Stdout)) {
            if (line.starts_with("Проверено")) continue;
            EXPECT_TRUE(line.starts_with("txt/msg/jp/talk/dialog.mes.txt:")) << line;
        }
    }
    // lint --fix mends a script of a folder in its place, keeping it beside.
    std::string lfEnds = untouched;
    std::erase(lfEnds, '\r');
    ws.WriteText(script, lfEnds);
    const ProgramResult fixed = RunIn(ws, {"lint", "--fix"});
    EXPECT_EQ(fixed.ExitCode, 0) << fixed.Stdout << fixed.Stderr;
    const std::string fixedLine = SplitLines(fixed.Stdout).front();
    EXPECT_TRUE(fixedLine.starts_with("txt/msg/jp/talk/dialog.mes.txt: исправлено: концы строк → CR LF: ")) << fixedLine;
    EXPECT_TRUE(fixedLine.ends_with("; прежний скрипт сохранён как msg/jp/talk/dialog.mes.txt.bak")) << fixedLine;
    EXPECT_EQ(ws.ReadText(script), untouched);
    EXPECT_EQ(ws.ReadText(script + ".bak"), lfEnds);
    const ProgramResult clean = RunIn(ws, {"lint"});
    EXPECT_EQ(clean.ExitCode, 0) << clean.Stdout;
    EXPECT_NE(clean.Stdout.find("Проверено скриптов: 5, ошибок: 0"), std::string::npos) << clean.Stdout;

    const ProgramResult exported = RunIn(ws, {"export"});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Stderr;
    std::vector<std::string> catalogs;
    for (const auto& [path, bytes] : TreeOf(ws, "po")) catalogs.push_back(path);
    EXPECT_EQ(catalogs, (std::vector<std::string>{"empty.mes.po", "message_00.bin.po", "msg/en/talk/dialog.mes.po",
                                                  "msg/jp/talk/dialog.mes.po", "msg/message_01.bin.po"}));
    // A translation in a folder's PO file goes back to that folder's script.
    const std::string catalog = "po/msg/jp/talk/dialog.mes.po";
    std::string po = ws.ReadText(catalog);
    const std::size_t locked = po.find("\"Дверь заперта.\\n\"");
    ASSERT_NE(locked, std::string::npos) << po;
    const std::size_t msgstr = po.find("msgstr \"\"", locked);
    po.replace(msgstr, 9, "msgstr \"\"\n\"{STR}{RED}\\n\"\n\"Дверь открыта.\\n\"\n\"{/STR}\"");
    ws.WriteText(catalog, po);
    const std::string otherScript = ws.ReadText("txt/msg/en/talk/dialog.mes.txt");
    const ProgramResult imported = RunIn(ws, {"import"});
    EXPECT_EQ(imported.ExitCode, 0) << imported.Stdout << imported.Stderr;
    EXPECT_EQ(SplitLines(imported.Stdout).front(),
              "txt/msg/jp/talk/dialog.mes.txt: перенесено переводов: 1; прежний скрипт сохранён как "
              "msg/jp/talk/dialog.mes.txt.bak");
    EXPECT_NE(ws.ReadText(script).find("\xC4\xE2\xE5\xF0\xFC \xEE\xF2\xEA\xF0\xFB\xF2\xE0."), std::string::npos);
    EXPECT_EQ(ws.ReadText("txt/msg/en/talk/dialog.mes.txt"), otherScript);

    const ProgramResult status = RunIn(ws, {"status"});
    EXPECT_EQ(status.ExitCode, 0) << status.Stderr;
    EXPECT_NE(status.Stdout.find("txt/msg/jp/talk/dialog.mes.txt: 8 сообщений, переведено 1"), std::string::npos)
        << status.Stdout;
}

#ifndef _WIN32
// A link under src is named and skipped by every command that walks src,
// and nothing is written where it leads.
TEST(CliTree, ALinkUnderSrcIsNamedAndSkipped) {
    Workspace ws;
    Plant(ws, "src");
    Plant(ws, "outside");
    fs::create_directory_symlink(ws.Path("outside"), ws.Path("src/msg/link"));
    const std::string skipped = "msg/link: ссылка на другую папку пропущена; положите файлы в саму папку src";
    const ProgramResult decompiled = RunIn(ws, {"decompile"});
    ASSERT_EQ(decompiled.ExitCode, 0) << decompiled.Stderr;
    const std::vector<std::string> lines = SplitLines(decompiled.Stdout);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], skipped);
    EXPECT_EQ(TreeOf(ws, "txt").size(), TreeFiles.size());
    EXPECT_FALSE(fs::exists(ws.Path("txt/msg/link")));
    const ProgramResult checked = RunIn(ws, {"check"});
    EXPECT_EQ(SplitLines(checked.Stdout).front(), skipped);
    EXPECT_EQ(SplitLines(checked.Stdout).size(), 1 + TreeFiles.size());
    // A link under txt is named by the compile, and nothing of it compiled.
    fs::create_directory_symlink(ws.Path("outside"), ws.Path("txt/msg/scripts"));
    const ProgramResult compiled = RunIn(ws, {"compile"});
    EXPECT_EQ(compiled.ExitCode, 0) << compiled.Stderr;
    EXPECT_EQ(SplitLines(compiled.Stdout).at(1),
              "msg/scripts: ссылка на другую папку пропущена; положите файлы в саму папку txt");
    EXPECT_EQ(TreeOf(ws, "dst").size(), TreeFiles.size());
    const ProgramResult linted = RunIn(ws, {"lint"});
    EXPECT_EQ(linted.ExitCode, 0) << linted.Stderr;
    EXPECT_EQ(SplitLines(linted.Stdout),
              (std::vector<std::string>{"msg/scripts: ссылка на другую папку пропущена; положите файлы в саму папку txt",
                                        "Проверено скриптов: 5, ошибок: 0, предупреждений: 0, сообщений не как в "
                                        "оригинале: 0 из 75"}));
    EXPECT_EQ(TreeOf(ws, "outside").size(), TreeFiles.size());
}

// An output folder is never made or written through a link: where txt/msg
// leads elsewhere, the decompile stops at the first file that needs it.
TEST(CliTree, AnOutputFolderThatIsALinkIsAnError) {
    Workspace ws;
    Plant(ws, "src");
    fs::create_directory(ws.Path("outside"));
    fs::create_directory_symlink(ws.Path("outside"), ws.Path("txt/msg"));
    const ProgramResult decompiled = RunIn(ws, {"decompile"});
    EXPECT_EQ(decompiled.ExitCode, 1);
    EXPECT_NE(decompiled.Stderr.find("txt/msg\""), std::string::npos) << decompiled.Stderr;
    EXPECT_TRUE(fs::is_empty(ws.Path("outside")));
    EXPECT_TRUE(ws.Exists("txt/empty.mes.txt"));
}
#endif

}  // namespace
