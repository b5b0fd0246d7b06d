// The window's rules, whatever toolkit draws it: what each event does to the
// window's run state and to the controls, in which order, and what follows a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window_controller/main_window_controller.h"
#include "app/window_controller/user_settings.h"
#include "app/window_controller/window_batches.h"
#include "app/window_controller/working_folder.h"
#include "run_control/batch_bracket.h"
#include "tests/support/workspace.h"

namespace {

using scrivolt::MainWindowController;

// Records every request of the controller as one line, in order.
class RecordingView final : public scrivolt::MainWindowView {
public:
    void AppendLogLines(std::string_view lines) override {
        Calls.push_back("log " + std::string(lines));
        Shown.Log += std::string(Shown.Log.empty() ? "" : "\n") + std::string(lines);
    }
    // Handles the events queued so far, as a toolkit's pump does.
    void ProcessMessages() override {
        Calls.emplace_back("pump");
        AtPumps.push_back(Shown);
        if (OnPump) OnPump();
        DeliverQueued();
    }
    void DeliverQueued() {
        std::vector<std::function<void()>> events;
        events.swap(Queued);
        for (const auto& event : events) event();
    }
    bool AnsiShiftChecked() const override { return Checked; }
    void SetAnsiShiftChecked(bool checked) override {
        Calls.push_back(checked ? "check box on" : "check box off");
        Checked = checked;
    }
    void SetStartControlsEnabled(bool enabled) override {
        Calls.push_back(enabled ? "enable" : "disable");
        Shown.StartEnabled = enabled;
        if (enabled) LogWhenEnabled = Shown.Log;
    }
    void SetFixEnabled(bool enabled) override { FixEnabled = enabled; }
    void SetCloseCaption(std::string_view caption) override {
        Calls.push_back("caption " + std::string(caption));
        Shown.CloseCaption = caption;
    }
    void FocusCloseButton() override {
        Calls.emplace_back("focus close");
        // Focus that leaves the start buttons before they are disabled stays where Escape reaches it.
        Shown.CloseFocused = Shown.StartEnabled;
    }
    void CloseWindow() override { Calls.emplace_back("close window"); }
    void ShowError(std::string_view title, std::string_view text) override {
        Calls.push_back("error box " + std::string(title) + ": " + std::string(text));
    }
    // The title is kept apart: it is set whenever the folder changes.
    void SetTitle(std::string_view title) override { Title = title; }
    std::optional<std::filesystem::path> AskForFolder(const std::filesystem::path& start) override {
        Calls.push_back("folder dialog at " + testing_support::GenericUtf8(start));
        return Answer;
    }
    scrivolt::WindowPlacement Placement() const override { return Frame; }
    std::vector<scrivolt::ScreenArea> Screens() const override { return ScreenAreas; }
    void ShowAt(const scrivolt::WindowPlacement& p) override {
        Calls.push_back("show at " + std::to_string(p.Left) + " " + std::to_string(p.Top) + " " +
                        std::to_string(p.Width) + " " + std::to_string(p.Height) + (p.Maximized ? " maximized" : ""));
    }
    void ShowCentred() override { Calls.emplace_back("show centred"); }

    // What the user sees of the window: the start buttons, the close
    // button's caption and focus, the log's text.
    struct Seen {
        bool StartEnabled = true;
        std::string CloseCaption;
        bool CloseFocused = false;
        std::string Log;
    };

    std::vector<std::string> Calls;
    Seen Shown;
    std::vector<Seen> AtPumps;   // as each pump found the window
    std::string LogWhenEnabled;  // the log as the start buttons came back
    std::string Title;
    std::optional<std::filesystem::path> Answer;  // what the folder dialog returns
    scrivolt::WindowPlacement Frame{10, 20, 401, 257, false};
    std::vector<scrivolt::ScreenArea> ScreenAreas{{0, 0, 1920, 1040}};
    std::function<void()> OnPump;
    std::vector<std::function<void()>> Queued;  // user events not yet handled
    bool Checked = false;
    bool FixEnabled = false;
};

// A batch shaped like the real ones: the bracket around two files.
void TwoFileBatch(scrivolt::BatchHost& host, const std::filesystem::path& workDir) {
    scrivolt::BatchBracket bracket(host, "BATCH " + workDir.generic_string() + (host.AnsiShift() ? " ANSI" : ""));
    for (const char* file : {"FILE1", "FILE2"}) {
        if (!bracket.MayBeginNextFile()) break;
        host.AppendLine(file);
    }
    bracket.Finish();
}

class MainWindowControllerTest : public ::testing::Test {
protected:
    RecordingView view_;
};

TEST_F(MainWindowControllerTest, FormCreateLeavesTheWindowIdle) {
    MainWindowController controller(view_, {TwoFileBatch, TwoFileBatch}, "w");
    controller.FormCreate();
    EXPECT_EQ(view_.Calls, std::vector<std::string>{"caption Закрыть"});
    EXPECT_FALSE(controller.Running());
    EXPECT_FALSE(controller.Run().CancelAsked());
}

TEST_F(MainWindowControllerTest, ABatchRunsBusyAndReturnsToIdle) {
    MainWindowController controller(view_, {TwoFileBatch, nullptr}, "work");
    controller.FormCreate();
    view_.Checked = true;
    std::vector<int> busyAtPumps;
    view_.OnPump = [&] { busyAtPumps.push_back(controller.Running()); };
    controller.ButtonDECClick();
    const std::string wholeLog = "BATCH work ANSI\nFILE1\nFILE2\n...всё.";
    // While it runs, each time the window is drawn: the start buttons off,
    // the close button reading "Отмена" and holding the focus (taken before
    // the buttons went off, so that Escape keeps reaching it), and the log
    // showing the lines so far; a file's line is shown before the next file
    // begins.
    ASSERT_FALSE(view_.AtPumps.empty());
    std::size_t shownBefore = 0;
    for (std::size_t p = 0; p < view_.AtPumps.size(); ++p) {
        const auto& seen = view_.AtPumps[p];
        SCOPED_TRACE("pump " + std::to_string(p));
        EXPECT_FALSE(seen.StartEnabled);
        EXPECT_EQ(seen.CloseCaption, "Отмена");
        EXPECT_TRUE(seen.CloseFocused);
        EXPECT_TRUE(wholeLog.starts_with(seen.Log)) << seen.Log;
        EXPECT_GE(seen.Log.size(), shownBefore);
        shownBefore = seen.Log.size();
    }
    EXPECT_TRUE(view_.AtPumps.front().Log.starts_with("BATCH work ANSI"));
    const auto shows = [&](const std::string& line) {
        return std::any_of(view_.AtPumps.begin(), view_.AtPumps.end(),
                           [&](const auto& seen) { return seen.Log.ends_with(line); });
    };
    EXPECT_TRUE(shows("FILE1")) << "FILE1 was never on the screen before FILE2";
    EXPECT_EQ(busyAtPumps, std::vector<int>(view_.AtPumps.size(), 1));
    // Idle: every line is there as the buttons come back.
    EXPECT_EQ(view_.LogWhenEnabled, wholeLog);
    EXPECT_EQ(view_.Shown.Log, wholeLog);
    EXPECT_TRUE(view_.Shown.StartEnabled);
    EXPECT_EQ(view_.Shown.CloseCaption, "Закрыть");
    EXPECT_FALSE(controller.Running());
}

TEST_F(MainWindowControllerTest, CloseButtonAndCloseBoxCancelABatchAndCloseWhenIdle) {
    struct Case {
        const char* Name;
        std::function<void(MainWindowController&)> Event;
        bool ClosesWhenIdle;
    };
    const Case cases[] = {
        {"close button", [](MainWindowController& c) { c.ButtonCloseClick(); }, true},
        // The close box closes the window itself; the controller only hears of it.
        {"close box", [](MainWindowController& c) { c.FormClose(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RecordingView view;
        MainWindowController controller(view, {TwoFileBatch, TwoFileBatch}, "w");
        controller.FormCreate();
        // During the batch, at the pump before the first file: twice, as a
        // user who clicks again would.
        bool asked = false;
        view.OnPump = [&] {
            if (asked) return;
            asked = true;
            c.Event(controller);
            c.Event(controller);
        };
        controller.ButtonCOMPClick();
        EXPECT_EQ(std::count(view.Calls.begin(), view.Calls.end(), "close window"), 0);
        EXPECT_EQ(std::count(view.Calls.begin(), view.Calls.end(), "log FILE1"), 0);
        EXPECT_EQ(std::count(view.Calls.begin(), view.Calls.end(), "log ...не всё."), 1);
        EXPECT_FALSE(controller.Running());
        EXPECT_TRUE(controller.Run().CancelAsked());

        // Idle again: the next batch starts with cancel cleared.
        view.Calls.clear();
        view.OnPump = nullptr;
        controller.ButtonDECClick();
        EXPECT_EQ(view.Calls.at(view.Calls.size() - 4), "log FILE2\n...всё.");

        view.Calls.clear();
        c.Event(controller);
        EXPECT_EQ(view.Calls, c.ClosesWhenIdle ? std::vector<std::string>{"close window"} : std::vector<std::string>{});
    }
}

TEST_F(MainWindowControllerTest, AFailureReturnsToIdleThenShowsTheErrorBox) {
    const auto failing = [](scrivolt::BatchHost& host, const std::filesystem::path&) {
        scrivolt::BatchBracket bracket(host, "BATCH");
        host.AppendLine("FILE1");
        throw std::runtime_error("Cannot open \"src/a.mes\": Permission denied (error 13)");
    };
    MainWindowController controller(view_, {failing, TwoFileBatch}, "w");
    controller.FormCreate();
    view_.Calls.clear();
    controller.ButtonDECClick();
    // Every line is shown before the box, and the box's text stays in the log.
    const std::vector<std::string> expected{
        "focus close", "disable", "caption Отмена", "log BATCH\nFILE1", "pump", "caption Закрыть", "enable",
        "log Cannot open \"src/a.mes\": Permission denied (error 13)",
        "error box Scrivolt by Dunmarrow: Cannot open \"src/a.mes\": Permission denied (error 13)"};
    EXPECT_EQ(view_.Calls, expected);
    EXPECT_FALSE(controller.Running());

    // The window works on: the other batch runs to its end.
    view_.Calls.clear();
    controller.ButtonCOMPClick();
    EXPECT_EQ(view_.Calls.at(view_.Calls.size() - 4), "log FILE2\n...всё.");
}

// A click on ButtonClose (or Escape, which clicks it) made during the last
// file waits for the toolkit. It is handled while the batch still counts as
// running, so it cancels and never closes the window once the batch has
// ended, whether the batch ends normally or by a failure.
TEST_F(MainWindowControllerTest, AClickDuringTheLastFileNeverClosesTheWindow) {
    struct Case {
        const char* Name;
        bool Fails;
    };
    for (const Case c : {Case{"batch ends", false}, Case{"batch fails", true}}) {
        SCOPED_TRACE(c.Name);
        RecordingView view;
        MainWindowController* self = nullptr;
        const auto batch = [&view, &self, c](scrivolt::BatchHost& host, const std::filesystem::path&) {
            scrivolt::BatchBracket bracket(host, "BATCH");
            for (const char* file : {"FILE1", "FILE2"}) {
                if (!bracket.MayBeginNextFile()) break;
                host.AppendLine(file);
            }
            view.Queued.emplace_back([&self] { self->ButtonCloseClick(); });
            if (c.Fails) throw std::runtime_error("failure");
            bracket.Finish();
        };
        MainWindowController controller(view, {batch, batch}, "w");
        self = &controller;
        controller.FormCreate();
        controller.ButtonDECClick();
        view.DeliverQueued();  // what the toolkit's loop would handle next

        EXPECT_EQ(std::count(view.Calls.begin(), view.Calls.end(), "close window"), 0);
        EXPECT_TRUE(controller.Run().CancelAsked());
        EXPECT_FALSE(controller.Running());
        // A click made when idle still closes.
        controller.ButtonCloseClick();
        EXPECT_EQ(view.Calls.back(), "close window");
    }
}

}  // namespace

namespace {

// The box follows the folder's settings file when the window opens.
TEST_F(MainWindowControllerTest, FormCreateSetsTheBoxAsTheFoldersSettingsFileRecordsIt) {
    struct Case {
        std::string File;  // none: no settings file
        std::vector<std::string> Calls;
    };
    const std::vector<Case> cases = {
        {"", {"caption Закрыть"}},
        {"ansi = yes\r\n", {"caption Закрыть", "check box on"}},
        {"# comment\nANSI=no\n", {"caption Закрыть", "check box off"}},
        {"max-width = 30\r\n", {"caption Закрыть"}},
        {"ansi = da\r\n",
         {"caption Закрыть", "log SETTINGS, строка 1: у ansi значение «da»; напишите ansi = yes (скрипты с --ansi) "
                             "или ansi = no"}},
    };
    for (const Case& c : cases) {
        testing_support::Workspace workspace;
        if (!c.File.empty()) workspace.WriteText("scrivolt.ini", c.File);
        RecordingView view;
        view.Checked = true;
        MainWindowController controller(view, {TwoFileBatch, TwoFileBatch}, workspace.Root());
        controller.FormCreate();
        std::vector<std::string> calls = view.Calls;
        const std::string path = testing_support::GenericUtf8(workspace.Path("scrivolt.ini"));
        for (std::string& call : calls)
            if (const auto at = call.find(path); at != std::string::npos) call.replace(at, path.size(), "SETTINGS");
        EXPECT_EQ(calls, c.Calls) << c.File;
    }
}

}  // namespace

namespace {

using testing_support::Workspace;

std::string Native(const std::filesystem::path& path) { return scrivolt::FolderText(path); }

// The calls that carry log lines, without their "log " prefix, in order.
std::vector<std::string> LoggedLines(const RecordingView& view) {
    std::vector<std::string> lines;
    for (const std::string& call : view.Calls)
        if (call.starts_with("log ")) lines.push_back(call.substr(4));
    return lines;
}

// A folder chosen in the dialog or dropped on the window becomes the working
// folder: the title names it, the log says so, the user's settings remember
// it and its own settings file sets the box.
TEST_F(MainWindowControllerTest, AChosenOrDroppedFolderIsOpenedAndRemembered) {
    struct Case {
        const char* Name;
        bool Dropped;
    };
    for (const Case c : {Case{"dialog", false}, Case{"dropped", true}}) {
        SCOPED_TRACE(c.Name);
        Workspace first;
        Workspace second;
        Workspace settings(false);
        second.WriteText("scrivolt.ini", "ansi = yes\r\n");
        RecordingView view;
        std::vector<std::filesystem::path> ranIn;
        const auto batch = [&ranIn](scrivolt::BatchHost&, const std::filesystem::path& workDir) {
            ranIn.push_back(workDir);
        };
        MainWindowController controller(view, {batch, batch}, first.Root(), settings.Root());
        controller.FormCreate();
        EXPECT_EQ(view.Title, "Scrivolt V1.00 by Dunmarrow — " + Native(first.Root()));
        view.Calls.clear();

        view.Answer = second.Root();
        if (c.Dropped)
            controller.FolderDropped(second.Root());
        else
            controller.ButtonFolderClick();
        controller.ButtonDECClick();

        const std::string dialog = "folder dialog at " + testing_support::GenericUtf8(first.Root());
        const std::vector<std::string> expected =
            c.Dropped ? std::vector<std::string>{"log Папка перевода: " + Native(second.Root()), "check box on"}
                      : std::vector<std::string>{dialog, "log Папка перевода: " + Native(second.Root()), "check box on"};
        EXPECT_EQ(view.Calls, expected);
        EXPECT_EQ(view.Title, "Scrivolt V1.00 by Dunmarrow — " + Native(second.Root()));
        EXPECT_EQ(ranIn, std::vector<std::filesystem::path>{second.Root()});
        EXPECT_EQ(scrivolt::ReadUserSettings(settings.Root()).LastFolder, second.Root());
    }
}

TEST_F(MainWindowControllerTest, NoFolderChangesOnACancelledDialogADroppedFileOrDuringABatch) {
    Workspace workspace;
    Workspace other;
    workspace.WriteText("a.txt", "x");
    MainWindowController* self = nullptr;
    std::vector<std::filesystem::path> ranIn;
    const auto batch = [&](scrivolt::BatchHost& host, const std::filesystem::path& workDir) {
        scrivolt::BatchBracket bracket(host, "BATCH");
        ranIn.push_back(workDir);
        // During the batch: a drop and the folder button are not taken.
        self->FolderDropped(other.Root());
        self->ButtonFolderClick();
        bracket.Finish();
    };
    RecordingView view;
    MainWindowController controller(view, {batch, batch}, workspace.Root());
    self = &controller;
    controller.FormCreate();
    view.Calls.clear();

    view.Answer = std::nullopt;
    controller.ButtonFolderClick();
    controller.FolderDropped(workspace.Path("a.txt"));
    view.Answer = other.Root();
    controller.ButtonDECClick();
    controller.ButtonDECClick();

    EXPECT_EQ(ranIn, (std::vector<std::filesystem::path>{workspace.Root(), workspace.Root()}));
    EXPECT_EQ(controller.WorkDir(), workspace.Root());
    EXPECT_EQ(std::count(view.Calls.begin(), view.Calls.end(),
                         "folder dialog at " + testing_support::GenericUtf8(workspace.Root())),
              1);
    EXPECT_EQ(std::count(view.Calls.begin(), view.Calls.end(),
                         "log «" + Native(workspace.Path("a.txt")) +
                             "» не папка: перетащите в окно папку перевода, в которой лежит src."),
              1);
}

// The real batches in a folder that lacks what they read: no error box, but
// a line that says what is missing and what to do; a batch that ran names
// where its results are.
TEST_F(MainWindowControllerTest, TheWindowsBatchesSayWhatIsMissingAndWhereTheResultsAre) {
    struct Case {
        const char* Name;
        std::vector<const char*> Folders;
        bool Decompile;
        std::string Line;  // ROOT stands for the working folder, RESULTS for the folder named last
    };
    const std::string chooseAnother = "или выберите другую папку кнопкой «Папка…».";
    const std::vector<Case> cases = {
        {"no src", {"txt"}, true,
         "В папке ROOT нет папки src. Создайте в ней папку src и положите туда файлы сообщений игры, " + chooseAnother},
        {"no txt", {"src"}, false,
         "В папке ROOT нет папки txt со скриптами: сначала нажмите «Декомпиль», " + chooseAnother},
        {"decompiled", {"src", "txt"}, true, "Сценарии в папке RESULTS"},
        {"compiled", {"src", "txt"}, false, "Файлы сообщений в папке RESULTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Workspace workspace(false);
        for (const char* folder : c.Folders) std::filesystem::create_directory(workspace.Path(folder));
        RecordingView view;
        MainWindowController controller(view, scrivolt::WindowBatches(), workspace.Root());
        controller.FormCreate();
        view.Calls.clear();
        c.Decompile ? controller.ButtonDECClick() : controller.ButtonCOMPClick();
        std::string line = c.Line;
        if (const auto at = line.find("ROOT"); at != std::string::npos) line.replace(at, 4, Native(workspace.Root()));
        if (const auto at = line.find("RESULTS"); at != std::string::npos)
            line.replace(at, 7, Native(workspace.Path(c.Decompile ? "txt" : "dst")));
        EXPECT_EQ(LoggedLines(view).back(), line);
        EXPECT_EQ(std::count(view.Calls.begin(), view.Calls.end(), "log " + line), 1);
        EXPECT_EQ(std::count_if(view.Calls.begin(), view.Calls.end(),
                                [](const std::string& call) { return call.starts_with("error box"); }),
                  0);
    }
    // The working folder itself gone.
    Workspace workspace(false);
    RecordingView view;
    MainWindowController controller(view, scrivolt::WindowBatches(), workspace.Path("gone"));
    controller.FormCreate();
    controller.ButtonCOMPClick();
    EXPECT_EQ(LoggedLines(view).back(),
              "Папки " + Native(workspace.Path("gone")) + " больше нет: выберите папку перевода кнопкой «Папка…».");
}

// What the window shows goes to scrivolt.log as it is shown, each run under
// a header; a new file starts with the platform's mark and an old one is
// added to.
TEST_F(MainWindowControllerTest, EveryShownLineGoesToTheFoldersLogFile) {
    Workspace workspace;
    const std::string mark = SCRIVOLT_TESTS_ON_WINDOWS ? "\xEF\xBB\xBF" : "";
    const std::string end = SCRIVOLT_TESTS_ON_WINDOWS ? "\r\n" : "\n";
    const auto failing = [](scrivolt::BatchHost& host, const std::filesystem::path&) {
        scrivolt::BatchBracket bracket(host, "BATCH");
        throw std::runtime_error("broken");
    };
    for (int run = 1; run <= 2; ++run) {
        RecordingView view;
        std::string atFirstPump;
        view.OnPump = [&] {
            if (atFirstPump.empty()) atFirstPump = workspace.ReadText("scrivolt.log");
        };
        MainWindowController controller(view, {TwoFileBatch, failing}, workspace.Root());
        controller.FormCreate();
        controller.ButtonDECClick();
        // Written through at each block: the batch's first line is on disk at its first pump.
        EXPECT_TRUE(atFirstPump.ends_with("BATCH " + workspace.Root().generic_string() + end)) << atFirstPump;
        controller.ButtonCOMPClick();
    }
    const std::string text = workspace.ReadText("scrivolt.log");
    const std::string header = "==== ";
    const std::string run = "BATCH " + workspace.Root().generic_string() + end + "FILE1" + end + "FILE2" + end +
                            "...всё." + end + "BATCH" + end + "broken" + end;
    ASSERT_TRUE(text.starts_with(mark + header)) << text;
    const std::size_t firstRun = text.find(end) + end.size();
    EXPECT_EQ(text.substr(firstRun, run.size()), run);
    const std::size_t second = firstRun + run.size();
    ASSERT_TRUE(text.substr(second).starts_with(header)) << text;
    EXPECT_TRUE(text.substr(second).find(Native(workspace.Root()) + " ====" + end) != std::string::npos);
    EXPECT_TRUE(text.ends_with(end + run)) << text;
    EXPECT_EQ(text.find(mark, 1) == std::string::npos || mark.empty(), true);
}

TEST_F(MainWindowControllerTest, ALogFileThatCannotBeWrittenIsSaidOnceInTheWindow) {
    Workspace workspace;
    std::filesystem::create_directory(workspace.Path("scrivolt.log"));
    RecordingView view;
    MainWindowController controller(view, {TwoFileBatch, TwoFileBatch}, workspace.Root());
    controller.FormCreate();
    controller.ButtonDECClick();
    controller.ButtonCOMPClick();
    const std::vector<std::string> lines = LoggedLines(view);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Журнал не записывается в файл"); }),
              1);
    // The window went on: both batches ran to their end.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "FILE2\n...всё."), 2);
}

// The window opens where it was closed, unless that is off every screen; a
// folder is remembered when it holds work, not when the window fell back on it.
TEST_F(MainWindowControllerTest, ThePlaceAndTheFolderAreRememberedForTheUser) {
    Workspace settings(false);
    Workspace work;
    Workspace bare(false);
    {
        RecordingView view;
        MainWindowController controller(view, {TwoFileBatch, TwoFileBatch}, work.Root(), settings.Root());
        controller.FormCreate();
        controller.ShowWindow();
        EXPECT_EQ(view.Calls.back(), "show centred");
        view.Frame = {300, 200, 640, 480, true};
        controller.FormClose();
    }
    EXPECT_EQ(scrivolt::ReadUserSettings(settings.Root()).LastFolder, work.Root());
    struct Case {
        std::vector<scrivolt::ScreenArea> Screens;
        std::string Shown;
    };
    const Case cases[] = {
        {{{0, 0, 1920, 1040}}, "show at 300 200 640 480 maximized"},
        {{{0, 0, 200, 150}}, "show centred"},  // the screen it was on is gone
    };
    for (const Case& c : cases) {
        RecordingView view;
        view.ScreenAreas = c.Screens;
        MainWindowController controller(view, {TwoFileBatch, TwoFileBatch}, bare.Root(), settings.Root());
        controller.FormCreate();
        controller.ShowWindow();
        EXPECT_EQ(view.Calls.back(), c.Shown);
    }
    // The bare folder the window was started in is not remembered over the last one.
    EXPECT_EQ(scrivolt::ReadUserSettings(settings.Root()).LastFolder, work.Root());
}

// Settings that cannot be written are said in the window, which goes on.
TEST_F(MainWindowControllerTest, AFolderThatCannotBeRememberedIsSaid) {
    Workspace work;
    Workspace home(false);
    home.WriteText("settings", "a file where the settings folder would be");
    RecordingView view;
    MainWindowController controller(view, {TwoFileBatch, TwoFileBatch}, work.Root(), home.Path("settings"));
    controller.FormCreate();
    const std::vector<std::string> lines = LoggedLines(view);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Папку не удалось запомнить до следующего запуска. Не удалось создать «" +
                                     Native(home.Path("settings")) + "»"))
        << lines[0];
    controller.ButtonDECClick();
    EXPECT_EQ(LoggedLines(view).back(), "FILE2\n...всё.");
}

}  // namespace
