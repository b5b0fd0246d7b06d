// End-to-end tests of "scrivolt-cli export", "import" and "status" on the
// sample workspace (decompiled with --ansi), and of the PO files against
// gettext's and translate-toolkit's own readers where they are installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"
#include "tools/sample/sample_workspace.h"

namespace {

using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::SplitLines;
using testing_support::Workspace;

const std::filesystem::path Cli = SCRIVOLT_CLI_PATH;

// "Дверь заперта." / "Дверь открыта." in Windows-1251.
const std::string LockedCp1251 = "\xC4\xE2\xE5\xF0\xFC \xE7\xE0\xEF\xE5\xF0\xF2\xE0.";
// Both phrases are 14 characters, one byte apiece in Windows-1251. Swapping them keeps the line's
// width and the count of characters, so no width warning appears and the numbers of status stay
// easy to follow.
const std::string OpenCp1251 = "\xC4\xE2\xE5\xF0\xFC \xEE\xF2\xEA\xF0\xFB\xF2\xE0.";

// Gives each test its own workspace, with the sample originals in src and their scripts in txt. No
// PO files exist yet: a test has to run export before it calls Translate or LineOf, which read
// from po.
class CliPo : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& file : scrivolt::sample::SampleFiles()) ws_.WriteFile("src/" + file.Name, file.Bytes);
        ASSERT_EQ(Run({"decompile", "--ansi"}).ExitCode, 0);
    }

    // Takes the arguments by value because it adds the workspace to them. The program starts in
    // "/", so relative names such as po/dialog.mes.po have to be resolved against the -C folder.
    ProgramResult Run(std::vector<std::string> arguments) const {
        arguments.push_back("-C");
        arguments.push_back(ws_.RootUtf8());
        return RunProgram(Cli, arguments, "/");
    }

    // Puts `translation` (in PO escapes) as the msgstr of the entry `context`
    // of po/`file`, which export left untranslated.
    void Translate(const std::string& file, const std::string& context, const std::string& translation) const {
        std::string text = ws_.ReadText("po/" + file);
        // The closing quote and line end make the match exact: "message_00.bin 0002" would not
        // stop at "message_00.bin 0002/0001". Searching for the empty msgstr from here on skips
        // the entries above.
        const std::size_t entry = text.find("msgctxt \"" + context + "\"\n");
        ASSERT_NE(entry, std::string::npos) << context;
        const std::size_t empty = text.find("msgstr \"\"\n", entry);
        ASSERT_NE(empty, std::string::npos);
        // The 10 characters replaced are msgstr, a space, two quotes and the line end. The
        // translation goes in on a single line, while export itself spreads text over several, so
        // import has to accept both layouts.
        text.replace(empty, 10, "msgstr \"" + translation + "\"\n");
        ws_.WriteText("po/" + file, text);
    }

    // The line, from 1, of the first line of po/`file` holding `text`.
    std::size_t LineOf(const std::string& file, const std::string& text) const {
        const std::string po = ws_.ReadText("po/" + file);
        const std::size_t at = po.find(text);
        EXPECT_NE(at, std::string::npos) << text;
        // Counts the line ends before the match: text at the very start gives 1, text after seven
        // line ends gives 8. The file is read as it is on disk at the time of the call, so edits
        // must be written first if they move lines.
        return 1 + static_cast<std::size_t>(std::count(po.begin(), po.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }

    Workspace ws_;
};

// The whole output of an import that finds nothing to do. The lint summary follows only when a
// script was changed, so comparing with this single line also shows that no lint ran.
const char* const NothingImported = "Импорт: перенесено переводов: 0, изменено скриптов: 0, не перенесено: 0 (из них fuzzy: 0)";

// Four threads may finish in any order, yet the lines must come sorted by file name. The counts
// also pin the Russian plural: 4 takes "сообщения", while 0, 5, 8, 25 and 28 take "сообщений".
TEST_F(CliPo, ExportWritesEveryMessageWithItsPlaceAndImportOfItChangesNothing) {
    const auto exported = Run({"export", "-j", "4"});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Stderr;
    EXPECT_EQ(SplitLines(exported.Stdout),
              (std::vector<std::string>{"po/dialog.mes.po: 8 сообщений, переведено 0",
                                        "po/empty.mes.po: 0 сообщений, переведено 0",
                                        "po/message_00.bin.po: 5 сообщений, переведено 0",
                                        "po/message_01.bin.po: 28 сообщений, переведено 0",
                                        "po/mixed.mes.po: 25 сообщений, переведено 0",
                                        "po/names.mes.po: 4 сообщения, переведено 0"}));
    const std::string dialog = ws_.ReadText("po/dialog.mes.po");
    EXPECT_NE(dialog.find("\"Project-Id-Version: dialog.mes\\n\"\n"), std::string::npos);
    EXPECT_NE(dialog.find("\"Content-Type: text/plain; charset=UTF-8\\n\"\n"), std::string::npos);
    EXPECT_NE(dialog.find("\"Language: ru\\n\"\n"), std::string::npos);
    // The program's version is part of the expected text, so this line has to change together with
    // it.
    EXPECT_NE(dialog.find("\"X-Generator: scrivolt-cli 1.1.0.0\\n\"\n"), std::string::npos);
    // The reference gives the message's line in the script and the context its file and number.
    // The text has one PO line per script line, after an empty first string, and msgstr stays
    // empty because the script still equals its original.
    EXPECT_NE(dialog.find("#. ширина строк: не больше 33\n"
                          "#: txt/dialog.mes.txt:8\n"
                          "msgctxt \"dialog.mes 0002\"\n"
                          "msgid \"\"\n"
                          "\"{STR}{RED}\\n\"\n"
                          "\"Дверь заперта.\\n\"\n"
                          "\"{/STR:END}\"\n"
                          "msgstr \"\"\n"),
              std::string::npos)
        << dialog;
    // Message 0003 holds no text: it is not exported.
    EXPECT_EQ(dialog.find("dialog.mes 0003"), std::string::npos);
    // Contexts from a .bin script carry two numbers with a slash between them, unlike the single
    // number of a .mes script.
    EXPECT_NE(ws_.ReadText("po/message_00.bin.po").find("msgctxt \"message_00.bin 0002/0001\"\n"), std::string::npos);

    // The snapshots hold names and bytes, so a rewritten script and an added backup would both
    // break the comparison.
    const auto scripts = ws_.ReadFolder("txt");
    const auto po = ws_.ReadFolder("po");
    const auto imported = Run({"import"});
    EXPECT_EQ(imported.ExitCode, 0) << imported.Stderr;
    EXPECT_EQ(SplitLines(imported.Stdout), (std::vector<std::string>{NothingImported}));
    EXPECT_EQ(ws_.ReadFolder("txt"), scripts) << "no script rewritten, no .bak";
    // A second export, one file at a time, writes the same bytes and lines.
    const auto oneByOne = Run({"export", "-j", "1"});
    // The first export ran on four threads and this one on a single thread, so equal output and
    // equal bytes show that the result does not depend on -j.
    ASSERT_EQ(oneByOne.ExitCode, 0);
    EXPECT_EQ(oneByOne.Stdout, exported.Stdout);
    EXPECT_EQ(ws_.ReadFolder("po"), po);
}

TEST_F(CliPo, ATranslationMadeInThePoReachesTheScriptAloneAndCompiles) {
    // With a script named, export is limited to it. The name is given here without its folder and
    // further down as txt/dialog.mes.txt; both forms must work.
    ASSERT_EQ(Run({"export", "dialog.mes.txt"}).ExitCode, 0);
    EXPECT_FALSE(ws_.Exists("po/names.mes.po")) << "only the script named";
    Translate("dialog.mes.po", "dialog.mes 0002", "{STR}{RED}\\nДверь открыта.\\n{/STR:END}");
    const std::string before = ws_.ReadText("txt/dialog.mes.txt");

    const auto imported = Run({"import", "po/dialog.mes.po"});
    EXPECT_EQ(imported.ExitCode, 0) << imported.Stderr;
    // The lint that follows import covers just the script it changed. It counts 9 messages where
    // export counts 8, because export leaves out message 0003, which holds no text.
    EXPECT_EQ(SplitLines(imported.Stdout),
              (std::vector<std::string>{
                  "txt/dialog.mes.txt: перенесено переводов: 1; прежний скрипт сохранён как dialog.mes.txt.bak",
                  "Импорт: перенесено переводов: 1, изменено скриптов: 1, не перенесено: 0 (из них fuzzy: 0)",
                  "Проверено скриптов: 1, ошибок: 0, предупреждений: 0, сообщений не как в оригинале: 1 из 9"}));
    // The PO is in UTF-8 and the script in Windows-1251, so the expected script is made with the
    // encoded phrases and also checks the conversion.
    std::string expected = before;
    expected.replace(expected.find(LockedCp1251), LockedCp1251.size(), OpenCp1251);
    EXPECT_EQ(ws_.ReadText("txt/dialog.mes.txt"), expected) << "nothing else changes, byte for byte";
    EXPECT_EQ(ws_.ReadText("txt/dialog.mes.txt.bak"), before);

    // Compiling shows that the script still builds after the import, and the difference from src
    // that the new text reaches the game file.
    ASSERT_EQ(Run({"compile"}).ExitCode, 0);
    EXPECT_NE(ws_.ReadFile("dst/dialog.mes"), ws_.ReadFile("src/dialog.mes"));
    // The export now carries the translation, and importing it again changes nothing.
    ASSERT_EQ(Run({"export", "txt/dialog.mes.txt"}).ExitCode, 0);
    EXPECT_NE(ws_.ReadText("po/dialog.mes.po").find("msgstr \"\"\n\"{STR}{RED}\\n\"\n\"Дверь открыта.\\n\"\n"),
              std::string::npos);
    // The script already holds this translation, so it is not written again. Were it rewritten,
    // the backup would be replaced by the translated script and the earlier text lost, which the
    // last check guards against.
    const auto again = Run({"import"});
    EXPECT_EQ(SplitLines(again.Stdout), (std::vector<std::string>{NothingImported}));
    EXPECT_EQ(ws_.ReadText("txt/dialog.mes.txt.bak"), before);
}

TEST_F(CliPo, EntriesNotAppliedEachNameTheirLine) {
    // Five entries are filled in and four of them then fail for different reasons: a fuzzy mark, a
    // character outside Windows-1251, an unknown message number and a changed msgid. Just 0002 is
    // fit to be taken, and the failures around it must not hold it back.
    ASSERT_EQ(Run({"export"}).ExitCode, 0);
    const std::string file = "dialog.mes.po";
    Translate(file, "dialog.mes 0000", "{STR}{WHITE}\\nЗдравствуй!\\n{/STR}");
    Translate(file, "dialog.mes 0001", "{STR}{YELLOW}\\nКупить? 😀\\n{OPT}Да\\n{OPT}Нет{/OPT}\\n{/STR}");
    Translate(file, "dialog.mes 0002", "{STR}{RED}\\nДверь открыта.\\n{/STR:END}");
    Translate(file, "dialog.mes 0004", "{STR}{GREEN}\\nСтраж:\\n{/STR:NEXT}{STR}\\nКлюч.\\n{/STR}");
    Translate(file, "dialog.mes 0005", "x");
    std::string po = ws_.ReadText("po/" + file);
    // Puts the flag line directly above the entry by replacing the 8 characters of msgctxt and its
    // space with the flag and the same word.
    po.replace(po.find("msgctxt \"dialog.mes 0000\""), 8, "#, fuzzy\nmsgctxt ");
    // The 25 characters are the whole line without its end: 8 for msgctxt and the space, 2 quotes
    // and the 15 of "dialog.mes 0004". The entry keeps its place in the file, so its finding still
    // comes before that of 0005.
    po.replace(po.find("msgctxt \"dialog.mes 0004\""), 25, "msgctxt \"dialog.mes 0099\"");
    // None of the translations above holds this tag, so the change falls in a msgid, that of 0005.
    // It stands for a game file that changed after the export.
    po.replace(po.find("{ICO:05} "), 9, "{ICO:06} ");
    ws_.WriteText("po/" + file, po);
    const std::string script = ws_.ReadText("txt/dialog.mes.txt");
    const std::string label = "po/" + file + ":";

    const auto imported = Run({"import"});
    EXPECT_EQ(imported.ExitCode, 1) << "a character without a Windows-1251 form is an error";
    // Findings follow the order of entries in the PO, not their numbers: 0099 comes before 0005.
    // The line numbers are those of msgctxt, not of the flags or comments above it. Of five
    // translations one is taken and four are not, the fuzzy one being counted in both figures.
    EXPECT_EQ(SplitLines(imported.Stdout),
              (std::vector<std::string>{
                  label + std::to_string(LineOf(file, "msgctxt \"dialog.mes 0000\"")) +
                      ": warning: «dialog.mes 0000»: перевод помечен как неточный (fuzzy) и не перенесён; проверьте "
                      "его и снимите пометку fuzzy [import]",
                  label + std::to_string(LineOf(file, "msgctxt \"dialog.mes 0001\"")) +
                      ": error: «dialog.mes 0001»: символа «😀» (U+1F600) нет в Windows-1251; перевод не перенесён — "
                      "замените этот символ [import]",
                  label + std::to_string(LineOf(file, "msgctxt \"dialog.mes 0099\"")) +
                      ": warning: «dialog.mes 0099»: в скрипте txt/dialog.mes.txt нет такого сообщения; перевод не "
                      "перенесён — экспортируйте файл заново [import]",
                  label + std::to_string(LineOf(file, "msgctxt \"dialog.mes 0005\"")) +
                      ": warning: «dialog.mes 0005»: оригинал сообщения уже не тот, что в msgid (файл игры изменился); "
                      "перевод не перенесён — экспортируйте файл заново и сверьте перевод [import]",
                  "txt/dialog.mes.txt: перенесено переводов: 1; прежний скрипт сохранён как dialog.mes.txt.bak",
                  "Импорт: перенесено переводов: 1, изменено скриптов: 1, не перенесено: 4 (из них fuzzy: 1)",
                  "Проверено скриптов: 1, ошибок: 0, предупреждений: 0, сообщений не как в оригинале: 1 из 9"}));
    std::string expected = script;
    expected.replace(expected.find(LockedCp1251), LockedCp1251.size(), OpenCp1251);
    EXPECT_EQ(ws_.ReadText("txt/dialog.mes.txt"), expected);
}

TEST_F(CliPo, ASecondEntryForAMessageAndAFileWithoutItsScriptAreNamed) {
    ASSERT_EQ(Run({"export", "names.mes.txt"}).ExitCode, 0);
    Translate("names.mes.po", "names.mes 0000", "{STR}\\n{JAP}Hero{/JAP}: Эй, вы!\\n{/STR}");
    std::string po = ws_.ReadText("po/names.mes.po");
    // Runs from the msgctxt to the end of the file. The copy made below stops at the first blank
    // line, so it holds this entry without the comments above it and begins with its msgctxt.
    const std::string entry = po.substr(po.find("msgctxt \"names.mes 0000\""));
    // The copy starts after a blank line below the file's last line.
    const std::size_t second = static_cast<std::size_t>(std::count(po.begin(), po.end(), '\n')) + 2;
    po += "\n" + entry.substr(0, entry.find("\n\n") + 1);
    ws_.WriteText("po/names.mes.po", po);
    // A PO whose script does not exist. It is an error and sets the exit status to 1, but
    // names.mes.po is still imported, so such a file does not stop the run as a malformed one
    // does.
    ws_.WriteText("po/gone.mes.po", "msgctxt \"gone.mes 0000\"\nmsgid \"a\"\nmsgstr \"б\"\n");

    const auto imported = Run({"import"});
    EXPECT_EQ(imported.ExitCode, 1);
    // The first entry for a message wins and the later one is refused with the line of the first.
    // The 2 not taken are this duplicate and the single entry of gone.mes.po.
    EXPECT_EQ(SplitLines(imported.Stdout),
              (std::vector<std::string>{
                  "po/gone.mes.po:1: error: скрипта txt/gone.mes.txt нет; переводы этого файла не перенесены — "
                  "декомпилируйте оригинал или назовите файл PO по скрипту [import]",
                  "po/names.mes.po:" + std::to_string(second) +
                      ": warning: «names.mes 0000»: это сообщение уже переведено в строке " +
                      std::to_string(LineOf("names.mes.po", "msgctxt \"names.mes 0000\"")) +
                      "; перевод не перенесён — оставьте одну запись [import]",
                  "txt/names.mes.txt: перенесено переводов: 1; прежний скрипт сохранён как names.mes.txt.bak",
                  "Импорт: перенесено переводов: 1, изменено скриптов: 1, не перенесено: 2 (из них fuzzy: 0)",
                  "Проверено скриптов: 1, ошибок: 0, предупреждений: 0, сообщений не как в оригинале: 1 из 6"}));
}

TEST_F(CliPo, ImportOnSeveralThreadsWritesAndSaysWhatOneByOneDoes) {
    // Three translations can be taken, in three different scripts, and the emoji makes the fourth
    // an error. The comparison so covers findings as well as writes, with several files for the
    // threads to share.
    ASSERT_EQ(Run({"export"}).ExitCode, 0);
    Translate("dialog.mes.po", "dialog.mes 0002", "{STR}{RED}\\nДверь открыта.\\n{/STR:END}");
    Translate("names.mes.po", "names.mes 0000", "{STR}\\n{JAP}Hero{/JAP}: Эй, вы!\\n{/STR}");
    Translate("message_00.bin.po", "message_00.bin 0000/0000", "{STR}\\nЭто не тот текст\\n{/STR}");
    Translate("mixed.mes.po", "mixed.mes 0001", "x 😀");
    // The same workspace twice: taken in one by one, and on four threads.
    Workspace other;
    // The copy has to be made before either import, because the first one changes the scripts in
    // txt.
    std::filesystem::create_directory(other.Path("po"));
    for (const char* folder : {"src", "txt", "po"})
        for (const auto& [name, bytes] : ws_.ReadFolder(folder)) other.WriteFile(std::string(folder) + "/" + name, bytes);
    // The ini file records that the scripts were made with --ansi. The import commands do not
    // repeat that option, so without this copy the two runs could work with different settings.
    other.WriteFile("scrivolt.ini", ws_.ReadFile("scrivolt.ini"));
    const auto oneByOne = Run({"import", "-j", "1"});
    const auto threaded = RunProgram(Cli, {"import", "-j", "4", "-C", other.RootUtf8()}, "/");
    EXPECT_EQ(oneByOne.ExitCode, 1) << "the emoji";
    EXPECT_EQ(threaded.ExitCode, oneByOne.ExitCode);
    // The whole output is compared, so findings and script lines must come in the same order
    // however the threads finish.
    EXPECT_EQ(threaded.Stdout, oneByOne.Stdout);
    EXPECT_EQ(other.ReadFolder("txt"), ws_.ReadFolder("txt"));
    EXPECT_NE(oneByOne.Stdout.find("\nИмпорт: перенесено переводов: 3, изменено скриптов: 3, не перенесено: 1 (из них fuzzy: 0)\n"),
              std::string::npos)
        << oneByOne.Stdout;
}

TEST_F(CliPo, APoFileInErrorStopsTheImportBeforeAnyScriptIsWritten) {
    ASSERT_EQ(Run({"export"}).ExitCode, 0);
    Translate("dialog.mes.po", "dialog.mes 0002", "{STR}{RED}\\nДверь открыта.\\n{/STR:END}");
    std::string names = ws_.ReadText("po/names.mes.po");
    // The line is looked up while the context can still be found. The misspelt word is as long as
    // msgctxt and stays on the same line, so the number holds for the damaged file too.
    const std::size_t line = LineOf("names.mes.po", "msgctxt \"names.mes 0001\"");
    names.replace(names.find("msgctxt \"names.mes 0001\""), 7, "msgtext");
    ws_.WriteText("po/names.mes.po", names);
    const auto scripts = ws_.ReadFolder("txt");

    const auto imported = Run({"import"});
    // dialog.mes.po comes first by name and has a translation ready to take. Its script must still
    // be untouched, which holds only if all PO files are read before the first script is written.
    EXPECT_EQ(imported.ExitCode, 2);
    EXPECT_EQ(imported.Stderr, "scrivolt-cli: po/names.mes.po:" + std::to_string(line) +
                                   ": неизвестное слово «msgtext»; исправьте файл и запустите import снова\n");
    EXPECT_TRUE(imported.Stdout.empty()) << imported.Stdout;
    EXPECT_EQ(ws_.ReadFolder("txt"), scripts);

    // A PO file named on the command line that does not exist also ends with 2, unlike a PO
    // without its script, which ends with 1.
    const auto missing = Run({"import", "nosuch.mes.po"});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Stderr.find("nosuch.mes.po"), std::string::npos) << missing.Stderr;
}

TEST(CliPoFolders, AMissingFolderIsNamedWithExitTwoAndNothingWritten) {
    struct Case {
        std::vector<std::string> Arguments;
        const char* Folder;  // the one missing
    };
    const Case cases[] = {
        {{"export"}, "txt"}, {{"status"}, "txt"}, {{"import"}, "po"}, {{"import", "a.mes.po"}, "po"},
    };
    for (const Case& c : cases) {
        // A new workspace for each case, since each one takes a folder away. This is also why the
        // test does without the fixture.
        Workspace ws;
        // Removing a path that is not there is no error, so the line works whether or not the
        // workspace was created with a po folder.
        std::filesystem::remove(ws.Path(c.Folder));
        // The import cases get a script, so that po is what is missing and not the scripts.
        if (std::string(c.Folder) == "po") ws.WriteText("txt/a.mes.txt", "{MES:0000}{/MES:0000}");
        std::vector<std::string> arguments = c.Arguments;
        arguments.insert(arguments.end(), {"-C", ws.RootUtf8()});
        const auto result = RunProgram(Cli, arguments, "/");
        EXPECT_EQ(result.ExitCode, 2) << c.Arguments[0];
        EXPECT_NE(result.Stderr.find(c.Folder), std::string::npos) << result.Stderr;
        // Applies to the cases without txt: a po folder found there would mean that export had
        // created its output folder before it looked for its input.
        EXPECT_FALSE(ws.Exists("po") && std::string(c.Folder) == "txt") << "export wrote its folder";
    }
}

TEST_F(CliPo, StatusCountsTheMessagesTranslatedAndTheCharactersLeft) {
    const auto untouched = Run({"status"});
    ASSERT_EQ(untouched.ExitCode, 0) << untouched.Stderr;
    const std::vector<std::string> lines = SplitLines(untouched.Stdout);
    // Six scripts and the total. The 70 messages are the sum of the counts export gives: 8 + 0 + 5
    // + 28 + 25 + 4. A script without messages shows 0 %, so the share must not come from a
    // division by zero.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "txt/dialog.mes.txt: 8 сообщений, переведено 0 (0 %), не переведено 8, осталось 213 знаков");
    EXPECT_EQ(lines[1], "txt/empty.mes.txt: 0 сообщений, переведено 0 (0 %), не переведено 0, осталось 0 знаков");
    EXPECT_EQ(lines[6], "Всего: 70 сообщений, переведено 0 (0 %), не переведено 70, осталось 6 125 знаков");

    // "Дверь заперта." (14 characters) translated: 1 of 8.
    std::string script = ws_.ReadText("txt/dialog.mes.txt");
    script.replace(script.find(LockedCp1251), LockedCp1251.size(), OpenCp1251);
    ws_.WriteText("txt/dialog.mes.txt", script);
    // The message translated takes its 14 characters off both counts: 213 becomes 199 and 6 125
    // becomes 6 111. Its tags are not counted. Shares are rounded to the nearest whole: 1 of 8 is
    // 12.5 and shows as 13, 1 of 70 is about 1.4 and shows as 1.
    const auto translated = SplitLines(Run({"status"}).Stdout);
    ASSERT_EQ(translated.size(), 7u);
    EXPECT_EQ(translated[0], "txt/dialog.mes.txt: 8 сообщений, переведено 1 (13 %), не переведено 7, осталось 199 знаков");
    EXPECT_EQ(translated[6], "Всего: 70 сообщений, переведено 1 (1 %), не переведено 69, осталось 6 111 знаков");
}

TEST_F(CliPo, AScriptWithoutItsOriginalIsItsOwnOriginal) {
    // With the original gone there is nothing to compare the script with, so the edited phrase
    // below becomes the msgid with an empty msgstr. Status counts no message as translated, and
    // the 213 characters stay because the new phrase is as long as the old.
    std::filesystem::remove(ws_.Path("src/dialog.mes"));
    std::string script = ws_.ReadText("txt/dialog.mes.txt");
    script.replace(script.find(LockedCp1251), LockedCp1251.size(), OpenCp1251);
    ws_.WriteText("txt/dialog.mes.txt", script);
    ASSERT_EQ(Run({"export", "dialog.mes.txt"}).ExitCode, 0);
    const std::string po = ws_.ReadText("po/dialog.mes.po");
    EXPECT_NE(po.find("\"Дверь открыта.\\n\"\n\"{/STR:END}\"\nmsgstr \"\"\n"), std::string::npos) << po;
    EXPECT_EQ(po.find("Дверь заперта."), std::string::npos);
    EXPECT_EQ(SplitLines(Run({"status"}).Stdout)[0],
              "txt/dialog.mes.txt: 8 сообщений, переведено 0 (0 %), не переведено 8, осталось 213 знаков");

    // A translation taken in makes the script its own original anew: the
    // same file imported again finds it in place and says nothing.
    Translate("dialog.mes.po", "dialog.mes 0000", "{STR}{WHITE}\\nЗдравствуй!\\n{/STR}");
    ASSERT_EQ(Run({"import"}).ExitCode, 0);
    // The msgid in the PO is now older than the script's text, and just the msgstr agrees with it.
    // A translation already in place must therefore be recognised before a differing msgid is
    // reported.
    const auto again = Run({"import"});
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(SplitLines(again.Stdout), (std::vector<std::string>{NothingImported}));
}

// The real tools, when installed (test-only dependencies of the project).
bool HaveTool(const char* path) { return !testing_support::OnWindows && std::filesystem::exists(path); }

TEST_F(CliPo, GettextReadsEveryExportedFileWithoutAWarning) {
    if (!HaveTool("/usr/bin/msgfmt")) GTEST_SKIP() << "msgfmt not installed (gettext; scripts/install-deps.sh)";
    ASSERT_EQ(Run({"export"}).ExitCode, 0);
    // One filled entry among the empty ones, so that msgfmt also checks a msgstr with text in it.
    Translate("dialog.mes.po", "dialog.mes 0002", "{STR}{RED}\\nДверь открыта.\\n{/STR:END}");
    for (const auto& [name, bytes] : ws_.ReadFolder("po")) {
        // Writing to /dev/null keeps the compiled catalogue out of the workspace. The exit status
        // is not enough, as msgfmt can warn and still end with 0, so its error output must be
        // empty as well.
        const auto checked = RunProgram("/usr/bin/msgfmt", {"--check", "-o", "/dev/null", "po/" + name}, ws_.Root());
        EXPECT_EQ(checked.ExitCode, 0) << name << checked.Stderr;
        EXPECT_TRUE(checked.Stderr.empty()) << name << checked.Stderr;
    }
}

TEST_F(CliPo, PocountCountsAsStatusDoes) {
    if (!HaveTool("/usr/bin/pocount")) GTEST_SKIP() << "pocount not installed (translate-toolkit; scripts/install-deps.sh)";
    std::string script = ws_.ReadText("txt/dialog.mes.txt");
    script.replace(script.find(LockedCp1251), LockedCp1251.size(), OpenCp1251);
    ws_.WriteText("txt/dialog.mes.txt", script);
    // The script is edited before the export, so the translated phrase goes into the PO as a
    // msgstr and pocount has one translated entry to find.
    ASSERT_EQ(Run({"export"}).ExitCode, 0);
    // "txt/dialog.mes.txt: 8 сообщений, переведено 1 (…), не переведено 7, …"
    // against "po/dialog.mes.po,  1, 14, 14, 0, 0, 7, …": translated, then untranslated in the sixth field.
    const auto status = SplitLines(Run({"status"}).Stdout);
    const auto counted = RunProgram("/usr/bin/pocount", {"--csv", "po/dialog.mes.po", "po/names.mes.po"}, ws_.Root());
    ASSERT_EQ(counted.ExitCode, 0) << counted.Stderr;
    const auto rows = SplitLines(counted.Stdout);
    ASSERT_GE(rows.size(), 3u) << counted.Stdout;
    // Splits one CSV row at its commas and trims each field: "a,  1, 14" gives "a", "1" and "14".
    // The last field has no comma after it and is added once the loop ends. A comma inside quotes
    // would be split too, which is enough for these rows.
    const auto fields = [](const std::string& row) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (std::size_t comma; (comma = row.find(',', from)) != std::string::npos; from = comma + 1)
            parts.push_back(row.substr(from, comma - from));
        parts.push_back(row.substr(from));
        // A blank field works as well: the first erase empties it, then find_last_not_of returns
        // npos, and npos + 1 wraps round to 0.
        for (auto& part : parts) part.erase(0, part.find_first_not_of(' ')), part.erase(part.find_last_not_of(" \r") + 1);
        return parts;
    };
    struct Expect {
        std::string Row;
        std::string StatusLine;
    };
    // Row 0 is the heading of pocount's table, so its files start at 1. Status lists all six
    // scripts, which puts dialog.mes first at 0 and names.mes last at 5, just before the total.
    const std::vector<std::pair<std::size_t, std::size_t>> pairs = {{1, 0}, {2, 5}};  // pocount row, status line
    for (const auto& [row, line] : pairs) {
        const auto parts = fields(rows[row]);
        ASSERT_GE(parts.size(), 7u) << rows[row];
        const std::string& text = status[line];
        // The words and signs around the number are part of the search, so that a 1 cannot match
        // inside 11.
        EXPECT_NE(text.find(", переведено " + parts[1] + " ("), std::string::npos) << text << " / " << rows[row];
        EXPECT_NE(text.find(", не переведено " + parts[6] + ","), std::string::npos) << text << " / " << rows[row];
    }
}

TEST_F(CliPo, AFileRewrappedAndSortedByMsgcatImportsAsExported) {
    if (!HaveTool("/usr/bin/msgcat")) GTEST_SKIP() << "msgcat not installed (gettext; scripts/install-deps.sh)";
    ASSERT_EQ(Run({"export"}).ExitCode, 0);
    Translate("message_01.bin.po", "message_01.bin 0000/0004",
              "{STR}\\nЗолото и опыт, HP и MP: сохранить их все, прежде чем идти дальше на юг\\n{/STR:NEXT}"
              "{STR}\\nЮг Привет меч{JAP}{JAP:6B94}{JAP:2BB6}6{JAP:D0C2}[{/JAP}{GREEN}\\n{/STR}");
    for (const auto& [name, bytes] : ws_.ReadFolder("po")) {
        // Writes each file over itself with its entries sorted and its strings wrapped at 30
        // columns. The text stays the same, but line breaks and the order of entries no longer
        // follow the export.
        const auto catted = RunProgram("/usr/bin/msgcat", {"--sort-output", "-w", "30", "-o", "po/" + name, "po/" + name},
                                       ws_.Root());
        ASSERT_EQ(catted.ExitCode, 0) << catted.Stderr;
    }
    // Proves that msgcat did break the long line. If it had left it whole, the import below would
    // say nothing about joining wrapped strings.
    ASSERT_NE(ws_.ReadText("po/message_01.bin.po").find("\"Золото и опыт, HP и MP: \"\n"), std::string::npos)
        << "re-wrapped";
    const std::string before = ws_.ReadText("txt/message_01.bin.txt");
    const auto imported = Run({"import"});
    EXPECT_EQ(imported.ExitCode, 0) << imported.Stdout << imported.Stderr;
    EXPECT_NE(imported.Stdout.find("Импорт: перенесено переводов: 1, изменено скриптов: 1, не перенесено: 0"),
              std::string::npos)
        << imported.Stdout;
    const std::string after = ws_.ReadText("txt/message_01.bin.txt");
    // In the script the phrase stands on one line again, straight after a CR LF. The strings of a
    // msgstr are joined as they stand, and a new script line begins only at an escaped \\n.
    EXPECT_NE(after.find("\r\n\xC7\xEE\xEB\xEE\xF2\xEE \xE8 \xEE\xEF\xFB\xF2, HP"), std::string::npos);
    EXPECT_EQ(ws_.ReadText("txt/message_01.bin.txt.bak"), before);
    // These PO files were wrapped and sorted as well but hold no translation, so their scripts
    // must not be written and get no backup.
    for (const char* untouched : {"dialog.mes.txt.bak", "names.mes.txt.bak", "mixed.mes.txt.bak"})
        EXPECT_FALSE(ws_.Exists(std::string("txt/") + untouched)) << untouched;
}

TEST_F(CliPo, AFileEditedAsAPlatformDoesImportsAsDescribed) {
    if (!HaveTool("/usr/bin/msgfmt")) GTEST_SKIP() << "msgfmt not installed (gettext; scripts/install-deps.sh)";
    ASSERT_EQ(Run({"export"}).ExitCode, 0);
    // A platform adds its header fields and comments, marks one translation
    // fuzzy among other flags, keeps a vanished entry as obsolete and saves
    // with CR LF.
    Translate("names.mes.po", "names.mes 0000", "{STR}\\n{JAP}Hero{/JAP}: Новое имя!\\n{/STR}");
    Translate("names.mes.po", "names.mes 0001", "{STR}{WHITE}\\n{JAP}Sir Ardent{/JAP:|0203|} не то\\n{/STR}");
    std::string po = ws_.ReadText("po/names.mes.po");
    // The 16 characters are the whole quoted Language line, its escaped line end included. It is
    // put back with a Plural-Forms field after it, which import has to accept though the entries
    // have no plurals.
    po.replace(po.find("\"Language: ru\\n\""), 16, "\"Language: ru\\n\"\n\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"");
    po.replace(po.find("msgctxt \"names.mes 0001\""), 8, "# reviewer: check\n#, fuzzy, no-c-format\nmsgctxt ");
    // The obsolete entry is marked fuzzy too. It must be passed over without a finding: the totals
    // below count one fuzzy entry, not two.
    po += "\n#, fuzzy\n#~ msgctxt \"names.mes 0042\"\n#~ msgid \"gone\"\n#~ msgstr \"ушло\"\n";
    std::string crlf;
    // Puts a CR before each real line end. The \\n escapes inside the strings are a backslash and
    // a letter, so they are not touched.
    for (const char c : po) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    ws_.WriteText("po/names.mes.po", crlf);
    // Has gettext accept the edited file first, so that a failure further down lies with the
    // import and not with the way the test built the file.
    const auto checked = RunProgram("/usr/bin/msgfmt", {"--check", "-o", "/dev/null", "po/names.mes.po"}, ws_.Root());
    ASSERT_EQ(checked.ExitCode, 0) << checked.Stderr;

    const auto imported = Run({"import", "names.mes.po"});
    EXPECT_EQ(imported.ExitCode, 0) << imported.Stderr;
    const auto lines = SplitLines(imported.Stdout);
    // One finding, the script's line, the totals of the import and the lint summary. The count is
    // asserted before the lines are read by index. The fuzzy entry is a mere warning, so the exit
    // status above is 0.
    ASSERT_EQ(lines.size(), 4u) << imported.Stdout;
    EXPECT_NE(lines[0].find(": warning: «names.mes 0001»: перевод помечен как неточный (fuzzy)"), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], "txt/names.mes.txt: перенесено переводов: 1; прежний скрипт сохранён как names.mes.txt.bak");
    EXPECT_EQ(lines[2], "Импорт: перенесено переводов: 1, изменено скриптов: 1, не перенесено: 1 (из них fuzzy: 1)");
    EXPECT_NE(ws_.ReadText("txt/names.mes.txt").find("\xCD\xEE\xE2\xEE\xE5 \xE8\xEC\xFF"), std::string::npos);
}

}  // namespace
