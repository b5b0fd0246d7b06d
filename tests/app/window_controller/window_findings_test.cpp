// The window's findings: the check without a compile, the offer to mend and
// the fix, the summary after the findings, and a finding's line opened in
// an editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/window_controller/finding_open.h"
#include "app/window_controller/finding_place.h"
#include "app/window_controller/main_window_controller.h"
#include "app/window_controller/user_settings.h"
#include "app/window_controller/working_folder.h"
#include "app/window_controller/window_batches.h"
#include "platform/utf8_path.h"
#include "po/status_text.h"
#include "po/translation_status.h"
#include "tests/support/window_fixtures.h"
#include "tests/support/workspace.h"
#include "tools/message_generator/message_generator.h"

namespace {

using scrivolt::MainWindowController;
using testing_support::Workspace;
using Lines = std::vector<std::string>;

// Keeps the log as lines and the state of the controls the findings touch.
class LogView final : public scrivolt::MainWindowView {
public:
    // One call may carry a block of several lines, so it is split at each line feed and the rest
    // after the last one is kept too: "FILE2\n...всё." gives two entries. An empty text gives one
    // empty entry, and a line feed at the end adds one, so that no blank line is lost to a
    // comparison.
    void AppendLogLines(std::string_view lines) override {
        std::size_t from = 0;
        for (std::size_t end; (end = lines.find('\n', from)) != std::string_view::npos; from = end + 1)
            Log.emplace_back(lines.substr(from, end - from));
        Log.emplace_back(lines.substr(from));
    }
    // The hook runs inside the controller's call, while a batch is still under way. That is how a
    // test clicks a button in the middle of a batch without a thread.
    void ProcessMessages() override {
        if (OnPump) OnPump();
    }
    // The box is plain state shared by both sides: a test ticks it, and the controller may set it
    // from the folder's settings file in FormCreate. A test that needs a value against that file
    // has to set it after FormCreate.
    bool AnsiShiftChecked() const override { return Checked; }
    void SetAnsiShiftChecked(bool checked) override { Checked = checked; }
    void SetStartControlsEnabled(bool enabled) override { StartEnabled = enabled; }
    void SetFixEnabled(bool enabled) override { FixEnabled = enabled; }
    void SetCloseCaption(std::string_view) override {}
    void FocusCloseButton() override {}
    void CloseWindow() override {}
    // The title is dropped and the text kept, so a test that expects no failure has only to see
    // that Errors is empty.
    void ShowError(std::string_view, std::string_view text) override { Errors.emplace_back(text); }
    void SetTitle(std::string_view) override {}
    // Answers as a cancelled dialog does, so the working folder stays the one given to the
    // controller's constructor.
    std::optional<std::filesystem::path> AskForFolder(const std::filesystem::path&) override { return std::nullopt; }
    scrivolt::WindowPlacement Placement() const override { return {}; }
    std::vector<scrivolt::ScreenArea> Screens() const override { return {}; }
    void ShowAt(const scrivolt::WindowPlacement&) override {}
    void ShowCentred() override {}

    // The lines logged since `count` lines.
    Lines Since(std::size_t count) const { return Lines(Log.begin() + static_cast<std::ptrdiff_t>(count), Log.end()); }

    // One entry for each line, not for each call, so the tests compare what is logged without
    // depending on how the controller groups it into blocks.
    Lines Log;
    Lines Errors;
    std::function<void()> OnPump;
    bool Checked = false;
    bool StartEnabled = true;
    bool FixEnabled = false;
};

// The last line of a check or a compile of the one message, translated.
const std::string AllTranslated = "Переведено: 100 % (1 из 1 сообщения)";

// "Hello" made "He {lo": an unclosed tag, an error.
constexpr const char* BrokenFinding =
    "a.mes.txt:2:4: {@:0000}: «{lo» не закрыт «}» в своей строке: одиночную скобку в тексте пишите «{{», а тег "
    "закройте «}» в той же строке";

// Takes out every carriage return, so a script with CR LF line ends comes back with LF alone and
// its text otherwise unchanged. This is the defect that the tests of the fix plant.
std::string WithLfLineEnds(std::string text) {
    std::erase(text, '\r');
    return text;
}

// A folder with src/a.mes (and more copies as named) decompiled into txt by
// the window, and the window's controller over the real batches.
class WindowFindingsTest : public ::testing::Test {
protected:
    void Decompile(const std::vector<std::string>& files = {"a.mes"}) {
        for (const std::string& file : files) workspace_.WriteFile("src/" + file, testing_support::OneMessageMes());
        controller_.FormCreate();
        controller_.ButtonDECClick();
        decompiled_ = workspace_.ReadText("txt/a.mes.txt");
    }
    // Takes a path under txt and changes the first "Hello" only. The brace of "He {lo" is the
    // fourth character, hence the column 4 in BrokenFinding. A script without "Hello" makes
    // replace throw std::out_of_range, because find then returns npos.
    void Break(const std::string& script) {
        std::string text = workspace_.ReadText("txt/" + script);
        text.replace(text.find("Hello"), 5, "He {lo");
        workspace_.WriteText("txt/" + script, text);
    }

    // Members are built in the order they are declared, and the controller is constructed from the
    // folder and the view. Both therefore have to stand above it, and both outlive it, since
    // destruction runs the other way.
    Workspace workspace_;
    LogView view_;
    MainWindowController controller_{view_, scrivolt::WindowBatches(), workspace_.Root()};
    std::string decompiled_;
};

// The summary stands before the finding and again after it, and the share of translated messages
// follows the batch's closing line. The broken message counts as translated, because its text
// differs from the original, so the share is 1 of 1.
TEST_F(WindowFindingsTest, CheckLintsWithoutCompilingAndEndsWithTheSummary) {
    Decompile();
    Break("a.mes.txt");
    const std::size_t before = view_.Log.size();

    controller_.ButtonCHECKClick();

    EXPECT_EQ(view_.Since(before), (Lines{"Проверка скриптов...", "Проверка: 1 ошибка, 0 предупреждений", BrokenFinding,
                                          "Проверка: 1 ошибка, 0 предупреждений", "...всё.", AllTranslated}));
    // A compile would write its results to dst; an empty folder shows that the check only read the
    // scripts.
    EXPECT_TRUE(workspace_.ReadFolder("dst").empty());
    EXPECT_TRUE(view_.StartEnabled);
    // An unclosed tag is not something the fix mends, so an error alone raises no offer.
    EXPECT_FALSE(view_.FixEnabled);
    EXPECT_FALSE(controller_.Running());
}

// The check takes the scripts of txt's folders, naming each by its path, and
// names a link to a folder that it skips.
TEST_F(WindowFindingsTest, CheckTakesTheFoldersOfTxtAndNamesALink) {
    Decompile();
    std::filesystem::create_directories(workspace_.Path("txt/msg/jp"));
    // The copy is made from the untouched script and only the copy is broken. The one error
    // expected below can therefore come from msg/jp alone, while txt/a.mes.txt has no finding.
    workspace_.WriteText("txt/msg/jp/a.mes.txt", decompiled_);
    Break("msg/jp/a.mes.txt");
    std::error_code error;
    // The overload with an error code does not throw where the system refuses to make links, so
    // the test is skipped there instead of failing.
    std::filesystem::create_directory_symlink(workspace_.Path("src"), workspace_.Path("txt/msg/link"), error);
    if (error) GTEST_SKIP() << "no links to folders here";
    const std::size_t before = view_.Log.size();

    controller_.ButtonCHECKClick();

    // The finding's script is named relative to txt. Neither script counts as translated, hence 0
    // of 2: a.mes.txt still equals its original, and the copy has none in src/msg/jp.
    EXPECT_EQ(view_.Since(before),
              (Lines{"Проверка скриптов...", "msg/link: ссылка на другую папку пропущена; положите файлы в саму папку txt",
                     "Проверка: 1 ошибка, 0 предупреждений", std::string("msg/jp/") + BrokenFinding,
                     "Проверка: 1 ошибка, 0 предупреждений", "...всё.",
                     // The script in msg/jp has no original: it is its own, untranslated.
                     "Переведено: 0 % (0 из 2 сообщений)"}));
}

// The check takes the folder's max-width and the box's setting as the compile does.
TEST_F(WindowFindingsTest, CheckTakesTheFoldersSettingsAndTheBox) {
    Decompile();
    std::string script = workspace_.ReadText("txt/a.mes.txt");
    // "Hi all" is six characters wide where the original "Hello" is five, so it is too wide by the
    // original's measure yet within a max-width of 10. The warning's column, 6, is the first
    // character past the limit.
    script.replace(script.find("Hello"), 5, "Hi all");
    workspace_.WriteText("txt/a.mes.txt", script);
    struct Case {
        const char* Settings;
        bool Box;
        Lines Expected;
    };
    const std::string wide =
        "a.mes.txt:2:6: {@:0000}: строка шириной 6, а самая широкая строка этого блока в оригинале — 5; перенесите "
        "часть текста на новую строку";
    // Without max-width the original's five columns are the limit and the line is reported. With
    // 10 it passes. The third case changes the box alone, which adds a warning ahead of the
    // batch's heading and leaves the findings as they were.
    const Case cases[] = {
        {"", false, {"Проверка скриптов...", "Проверка: 0 ошибок, 1 предупреждение", wide,
                     "Проверка: 0 ошибок, 1 предупреждение", "...всё.", AllTranslated}},
        {"max-width = 10\n", false, {"Проверка скриптов...", "Проверка: замечаний нет", "...всё.", AllTranslated}},
        {"max-width = 10\n", true,
         {"Внимание: скрипты этой папки декомпилированы с выключенным «Конверт ASCII/ANSI» (так записано в "
          "scrivolt.ini), а сейчас он включён; выключите его, если не декомпилировали заново",
          "Проверка скриптов...", "Проверка: замечаний нет", "...всё.", AllTranslated}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Settings);
        // The file is written anew for each case and always says "ansi = no", so only the case
        // with the box ticked contradicts it. FormCreate is not called again, so the file does not
        // reset the box.
        workspace_.WriteText("scrivolt.ini", std::string("ansi = no\n") + c.Settings);
        view_.Checked = c.Box;
        const std::size_t before = view_.Log.size();
        controller_.ButtonCHECKClick();
        EXPECT_EQ(view_.Since(before), c.Expected);
    }
}

// Both scripts are broken, so a check that ran on after the cancel would count two errors. One
// error and the "...не всё." line show that the first script was finished and reported, and the
// second never begun. A cancelled check gives no share of translated messages.
TEST_F(WindowFindingsTest, CheckIsABatchThatCancelStops) {
    Decompile({"a.mes", "b.mes"});
    Break("a.mes.txt");
    Break("b.mes.txt");
    const std::size_t before = view_.Log.size();
    int pumps = 0;
    // Starts at a value that Running() cannot give, so the test also fails if the batch never
    // pumps. Each pump overwrites it, and the last one is what is compared.
    int busyAtPump = -1;
    view_.OnPump = [&] {
        busyAtPump = controller_.Running();
        EXPECT_FALSE(view_.StartEnabled);
        // While the first script is linted, the user cancels.
        if (++pumps == 2) controller_.ButtonCloseClick();
    };

    controller_.ButtonCHECKClick();

    EXPECT_EQ(busyAtPump, 1);
    EXPECT_EQ(view_.Since(before), (Lines{"Проверка скриптов...", "Проверка: 1 ошибка, 0 предупреждений", BrokenFinding,
                                          "Проверка: 1 ошибка, 0 предупреждений", "...не всё."}));
    EXPECT_TRUE(view_.StartEnabled);
}

// Line ends made LF and a "ё" with the box ticked: both are what the fix
// mends; the log says what and where, and the fix keeps the old script.
TEST_F(WindowFindingsTest, CheckOffersTheFixAndTheFixMendsAndChecksAgain) {
    Decompile();
    const std::string lf = WithLfLineEnds(decompiled_);
    workspace_.WriteText("txt/a.mes.txt", lf);
    const std::size_t before = view_.Log.size();

    controller_.ButtonCHECKClick();

    const Lines check = view_.Since(before);
    // Guards the indexes below, which count back from the end as far as size() - 5. The end is
    // read this way because the findings between the first summary and the offer are not pinned
    // here.
    ASSERT_GE(check.size(), 6u);
    EXPECT_EQ(check[check.size() - 5],
              "a.mes.txt: можно исправить: концы строк → CR LF: 2; прежний скрипт сохранится как a.mes.txt.bak");
    EXPECT_EQ(check[check.size() - 4], "Нажмите «Исправить», чтобы исправить 1 скрипт");
    // The summary repeated after the offer has to be the very line that opened the findings.
    EXPECT_EQ(check[check.size() - 3], check[1]);
    EXPECT_TRUE(check.back().starts_with("Переведено: ")) << check.back();
    EXPECT_TRUE(check[1].starts_with("Проверка: ")) << check[1];
    EXPECT_TRUE(view_.FixEnabled);
    // Until the button is clicked the offer changes nothing on disk.
    EXPECT_EQ(workspace_.ReadText("txt/a.mes.txt"), lf);

    const std::size_t beforeFix = view_.Log.size();
    controller_.ButtonFIXClick();

    EXPECT_EQ(view_.Since(beforeFix),
              (Lines{"Исправление скриптов...",
                     "txt/a.mes.txt: исправлено: концы строк → CR LF: 2; прежний скрипт сохранён как a.mes.txt.bak",
                     "...всё.", "Проверка скриптов...", "Проверка: замечаний нет", "...всё.",
                     "Переведено: 0 % (0 из 1 сообщения)"}));
    // The whole text is compared, so the fix must restore the line ends and touch nothing else.
    // The copy beside it has to hold the script exactly as it was before the click.
    EXPECT_EQ(workspace_.ReadText("txt/a.mes.txt"), decompiled_);
    EXPECT_EQ(workspace_.ReadText("txt/a.mes.txt.bak"), lf);
    EXPECT_FALSE(view_.FixEnabled);
    EXPECT_TRUE(view_.Errors.empty());
}

// Between the check and the click, the script was mended by hand or removed:
// the fix reads what is there now and mends only what it finds.
TEST_F(WindowFindingsTest, FixTakesTheScriptsAsTheyAreWhenClicked) {
    struct Case {
        const char* Name;
        std::function<void(Workspace&, const std::string& decompiled)> Meanwhile;
    };
    const Case cases[] = {
        {"mended by hand", [](Workspace& w, const std::string& d) { w.WriteText("txt/a.mes.txt", d); }},
        {"removed", [](Workspace& w, const std::string&) { std::filesystem::remove(w.Path("txt/a.mes.txt")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Workspace workspace;
        LogView view;
        MainWindowController controller(view, scrivolt::WindowBatches(), workspace.Root());
        workspace.WriteFile("src/a.mes", testing_support::OneMessageMes());
        controller.FormCreate();
        controller.ButtonDECClick();
        const std::string decompiled = workspace.ReadText("txt/a.mes.txt");
        workspace.WriteText("txt/a.mes.txt", WithLfLineEnds(decompiled));
        controller.ButtonCHECKClick();
        // A click without an offer does nothing, so the offer has to stand before the script is
        // changed, or the rest would not test the fix.
        ASSERT_TRUE(view.FixEnabled);
        c.Meanwhile(workspace, decompiled);
        const std::size_t before = view.Log.size();

        controller.ButtonFIXClick();

        const Lines fix = view.Since(before);
        ASSERT_GE(fix.size(), 3u);
        // The closing line follows the heading directly, so no script was reported as mended; the
        // check still runs after it. What that check says depends on the case, so only the first
        // three lines are compared.
        EXPECT_EQ(Lines(fix.begin(), fix.begin() + 3), (Lines{"Исправление скриптов...", "...всё.", "Проверка скриптов..."}));
        // A copy is kept only of a script that the fix rewrites, and here it rewrites none.
        EXPECT_FALSE(workspace.Exists("txt/a.mes.txt.bak"));
        EXPECT_TRUE(view.Errors.empty());
        EXPECT_FALSE(view.FixEnabled);
    }
}

// Any other batch withdraws the offer: its scripts may be others by then.
TEST_F(WindowFindingsTest, AnotherBatchWithdrawsTheOffer) {
    Decompile();
    workspace_.WriteText("txt/a.mes.txt", WithLfLineEnds(decompiled_));
    controller_.ButtonCHECKClick();
    ASSERT_TRUE(view_.FixEnabled);
    controller_.ButtonCOMPClick();
    EXPECT_FALSE(view_.FixEnabled);
    const std::size_t before = view_.Log.size();
    // The click is sent although the button is disabled: the controller itself has to ignore it
    // when no offer stands, and logs nothing.
    controller_.ButtonFIXClick();
    EXPECT_EQ(view_.Log.size(), before);
}

// A compile gives its summary once, after the closing line and the results folder, where a check
// gives it before the closing line. The script with the error gets no message file, yet the batch
// still runs to its end.
TEST_F(WindowFindingsTest, CompileEndsWithTheSummaryWhenThereAreFindings) {
    Decompile();
    Break("a.mes.txt");
    const std::size_t before = view_.Log.size();

    controller_.ButtonCOMPClick();

    EXPECT_EQ(view_.Since(before), (Lines{"Компиляция...", "A.MES", BrokenFinding,
                                          "a.mes.txt: есть ошибки, файл сообщений не записан", "...всё.",
                                          "Файлы сообщений в папке " + scrivolt::FolderText(workspace_.Path("dst")),
                                          "Проверка: 1 ошибка, 0 предупреждений", AllTranslated}));
}

TEST(FindingLine, GivesTheScriptAndItsPlace) {
    struct Case {
        const char* Line;
        bool Finding;
        const char* Script;
        std::size_t LineNumber;
        std::size_t Column;
    };
    // A finding is a script's path, a line, a column, then a colon and a space. A leading "txt/"
    // is cut off, so both spellings give a path relative to txt; a colon inside the name and
    // capitals in the extension are allowed. Refused are a zero, missing or overflowing number, a
    // name that is only an extension, and paths with a backslash, a "..", an empty part, a leading
    // slash or a drive.
    const Case cases[] = {
        {"a.mes.txt:2:4: {@:0000}: «{lo» не закрыт", true, "a.mes.txt", 2, 4},
        {"мой диалог.mes.txt:120:7: текст", true, "мой диалог.mes.txt", 120, 7},
        {"a b:c.MES.TXT:1:1: x", true, "a b:c.MES.TXT", 1, 1},
        {"txt/a.mes.txt:3:9: не исправлено: …", true, "a.mes.txt", 3, 9},
        {"msg/jp/a.mes.txt:2:4: x", true, "msg/jp/a.mes.txt", 2, 4},
        {"txt/msg/jp/a.mes.txt:3:9: не исправлено: …", true, "msg/jp/a.mes.txt", 3, 9},
        {"a.mes.txt: ещё 5 замечаний", false, "", 0, 0},
        {"a.mes.txt: есть ошибки, файл сообщений не записан", false, "", 0, 0},
        {"Проверка: 1 ошибка, 0 предупреждений", false, "", 0, 0},
        {"A.MES", false, "", 0, 0},
        {"a.mes.txt:0:4: x", false, "", 0, 0},
        {"a.mes.txt:2:: x", false, "", 0, 0},
        {"a.mes.txt:2:4:x", false, "", 0, 0},
        {"a.mes.txt:99999999999999999999:1: x", false, "", 0, 0},
        {".txt:2:4: x", false, "", 0, 0},
        {"../a.txt:2:4: x", false, "", 0, 0},
        {"sub\\a.txt:2:4: x", false, "", 0, 0},
        {"msg/../../a.txt:2:4: x", false, "", 0, 0},
        {"/etc/a.txt:2:4: x", false, "", 0, 0},
        {"C:/a.txt:2:4: x", false, "", 0, 0},
        {"msg//a.txt:2:4: x", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const auto place = scrivolt::ParseFindingLine(c.Line);
        ASSERT_EQ(place.has_value(), c.Finding);
        // A refused line has no place to compare; the empty name and the zeros in its row are only
        // filler.
        if (!place) continue;
        EXPECT_EQ(place->Script, c.Script);
        EXPECT_EQ(place->Line, c.LineNumber);
        EXPECT_EQ(place->Column, c.Column);
    }
}

// Cases that every platform's splitting reads alike.
TEST(EditorCommand, BuildsTheArgumentList) {
    // The spaces and the Cyrillic letters are there to show that the path stays one argument even
    // where the command puts no quotes around {file}.
    const std::string file = "/перевод/мои скрипты/txt/a b.mes.txt";
    struct Case {
        const char* Command;
        Lines Expected;
    };
    // A blank command gives no arguments. Marks are replaced inside a word and as often as they
    // occur, and a command without {file} gets the path added at the end. Quotes only group words;
    // ";", "$(rm)" and backquotes stay plain text, as no shell reads the command: "{file};rm"
    // becomes the path with ";rm" joined to it.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"gedit", {"gedit", file}},
        {"editor {file}", {"editor", file}},
        {R"("C:\Program Files\Notepad++\notepad++.exe" -n{line} {file})",
         {R"(C:\Program Files\Notepad++\notepad++.exe)", "-n17", file}},
        {"vim +{line} {file}", {"vim", "+17", file}},
        {"ed --at={file}:{line}:{line}", {"ed", "--at=" + file + ":17:17"}},
        {R"(ed "{file}" -l {line})", {"ed", file, "-l", "17"}},
        {"ed {file};rm {file}", {"ed", file + ";rm", file}},
        {"ed $(rm) `x` {line}", {"ed", "$(rm)", "`x`", "17", file}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        EXPECT_EQ(scrivolt::EditorArguments(c.Command, file, 17), c.Expected);
    }
    // The file's own name is never read for marks.
    EXPECT_EQ(scrivolt::EditorArguments("ed {file} {line}", "x{line}{file}.txt", 3),
              (Lines{"ed", "x{line}{file}.txt", "3"}));
}

TEST_F(WindowFindingsTest, AFindingThatCannotBeOpenedSaysWhatToDo) {
    Decompile();
    Break("a.mes.txt");
    controller_.ButtonCHECKClick();
    struct Case {
        const char* Editor;
        const char* Line;
        Lines Expected;
    };
    // The editor does not exist, so its error line shows that the finding was read and the script
    // found. A missing script is named before any editor is tried, and with one "txt/" whether or
    // not the line had it. A summary line and a path that climbs out of txt log nothing.
    const Case cases[] = {
        {"no-such-editor-here {file}", BrokenFinding,
         {"Не удалось запустить редактор «no-such-editor-here»: нет такого файла или папки (ошибка 2); проверьте "
          "команду редактора в настройках"}},
        {"no-such-editor-here {file}", "Проверка: 1 ошибка, 0 предупреждений", {}},
        {"no-such-editor-here {file}", "b.mes.txt:2:4: x",
         {"Скрипта txt/b.mes.txt нет: он переименован или удалён; нажмите «Проверить» снова"}},
        // A script in a folder of txt opens; a path out of txt opens nothing.
        {"no-such-editor-here {file}", "msg/jp/a.mes.txt:2:4: x",
         {"Не удалось запустить редактор «no-such-editor-here»: нет такого файла или папки (ошибка 2); проверьте "
          "команду редактора в настройках"}},
        {"no-such-editor-here {file}", "txt/msg/b.mes.txt:2:4: x",
         {"Скрипта txt/msg/b.mes.txt нет: он переименован или удалён; нажмите «Проверить» снова"}},
        {"no-such-editor-here {file}", "msg/../../a.mes.txt:2:4: x", {}},
    };
    // The copy in msg/jp makes that case reach the editor, while txt/msg/b.mes.txt is left missing
    // for the case after it.
    std::filesystem::create_directories(workspace_.Path("txt/msg/jp"));
    workspace_.WriteText("txt/msg/jp/a.mes.txt", workspace_.ReadText("txt/a.mes.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        controller_.SetEditorCommand(c.Editor);
        const std::size_t before = view_.Log.size();
        controller_.LogLineActivated(c.Line);
        EXPECT_EQ(view_.Since(before), c.Expected);
    }
}

// The editor named in the user's settings file is the one started, read
// afresh at each opening, so a change needs no restart.
TEST_F(WindowFindingsTest, TheEditorComesFromTheUserSettingsFile) {
    Decompile();
    Break("a.mes.txt");
    const std::filesystem::path settingsFolder = workspace_.Path("config");
    LogView view;
    // The fixture's controller has no settings folder, so a second one over the same working
    // folder is needed here; the first has only made the scripts.
    MainWindowController controller(view, scrivolt::WindowBatches(), workspace_.Root(), settingsFolder);
    controller.FormCreate();
    for (const char* editor : {"first-editor-not-here", "second-editor-not-here"}) {
        // The settings are read, changed in one field and written back, so the other things
        // remembered for the user are kept.
        scrivolt::UserSettings settings = scrivolt::ReadUserSettings(settingsFolder);
        settings.Editor = std::string(editor) + " -n{line} {file}";
        scrivolt::WriteUserSettings(settingsFolder, settings);
        const std::size_t before = view.Log.size();
        // The same controller serves both rounds without a new FormCreate, so the second name can
        // appear in the log only if the file was read again.
        controller.LogLineActivated(BrokenFinding);
        ASSERT_EQ(view.Since(before).size(), 1u);
        EXPECT_TRUE(view.Since(before).front().starts_with("Не удалось запустить редактор «" + std::string(editor) + "»"))
            << view.Since(before).front();
    }
}

// A translator told to make src only: the decompile makes txt and says so.
TEST(WindowBatchesTest, TheDecompileMakesTheScriptsFolder) {
    Workspace workspace(false);
    std::filesystem::create_directory(workspace.Path("src"));
    workspace.WriteFile("src/a.mes", testing_support::OneMessageMes());
    LogView view;
    MainWindowController controller(view, scrivolt::WindowBatches(), workspace.Root());
    controller.FormCreate();
    controller.ButtonDECClick();
    EXPECT_TRUE(workspace.Exists("txt/a.mes.txt"));
    EXPECT_TRUE(view.Errors.empty());
    ASSERT_FALSE(view.Log.empty());
    // The line about the new folder comes first, ahead of the batch's own lines.
    EXPECT_EQ(view.Log.front(), "Создана папка для сценариев: " + scrivolt::FolderText(workspace.Path("txt")));
}

// After a decompile the window counts the messages with text as it writes
// the scripts, and reads again only the scripts it did not write: its share
// is what the status reads from every script and its original. The files
// are canonical and damaged ones of both kinds, in folders, and a script in
// txt whose file is gone from src (a message with text, one of tags alone),
// under both settings.
TEST(WindowBatchesTest, TheShareAfterADecompileIsTheStatusOfTheFolder) {
    for (const bool ansiShift : {false, true}) {
        SCOPED_TRACE(ansiShift ? "ANSI" : "ASCII");
        Workspace workspace;
        // The seed is fixed and the generator is made anew for each setting, so a failure repeats
        // with the same files.
        scrivolt::generator::Random random(20270104);
        const scrivolt::generator::GeneratorOptions options{ansiShift, 16 * 1024, 4, true,
                                                            scrivolt::generator::Content::Prose};
        // The remainders mix the traits: even numbers are .bin, the first two of each four go into
        // msg, and each third file is irregular. Thus 0 is msg/message_00.bin, irregular; 1 is
        // msg/file_01.mes, regular; 3 is file_03.mes in src itself, irregular. The irregular ones,
        // 0, 3, 6 and 9, cover both kinds in both places.
        for (int i = 0; i < 12; ++i) {
            const bool bin = i % 2 == 0;
            const std::string name = (i % 4 < 2 ? std::string("msg/") : std::string()) +
                                     (bin ? "message_0" : "file_0") + std::to_string(i) + (bin ? ".bin" : ".mes");
            const auto kind = bin ? scrivolt::generator::FileKind::Bin : scrivolt::generator::FileKind::Mes;
            std::filesystem::create_directories(workspace.Path("src/" + name).parent_path());
            workspace.WriteFile("src/" + name, i % 3 == 0 ? scrivolt::generator::GenerateIrregularFile(random, kind, 4096)
                                               : bin      ? scrivolt::generator::GenerateBinFile(random, options)
                                                          : scrivolt::generator::GenerateMesFile(random, options));
        }
        workspace.WriteFile("src/one.mes", testing_support::OneMessageMes());
        workspace.WriteText("txt/gone.mes.txt", "{MES:0002}{STR}Hello{/STR}{@:0000}{STR}{/STR}{@:0001}{/MES:0004}");
        LogView view;
        // Set before FormCreate, which leaves the box alone here because the folder has no
        // settings file.
        view.Checked = ansiShift;
        MainWindowController controller(view, scrivolt::WindowBatches(), workspace.Root());
        controller.FormCreate();
        controller.ButtonDECClick();
        ASSERT_TRUE(view.Errors.empty()) << view.Errors.front();

        scrivolt::po::TranslationFigures total;
        for (const auto& script : scrivolt::po::WorkspaceStatus(workspace.Root(), ansiShift)) total += script.Figures;
        // Without enough messages the two shares could agree by chance or by both being empty.
        // None is translated, since the new scripts equal their originals and the one without an
        // original counts as untranslated.
        ASSERT_GT(total.Messages, 100u);
        EXPECT_EQ(total.Translated, 0u);
        EXPECT_EQ(view.Log.back(), scrivolt::po::TranslatedShareText(total));
    }
}

}  // namespace
