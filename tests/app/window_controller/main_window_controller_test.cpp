// The window's rules, whatever toolkit draws it: what each event does to the
// run flags and to the controls, in which order, and what follows a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window_controller/main_window_controller.h"
#include "run_control/batch_bracket.h"
#include "run_control/filler_block.h"
#include "run_control/run_flags.h"
#include "tests/support/workspace.h"

namespace {

using scrivolt::MainWindowController;

// Records every request of the controller as one line, in order.
class RecordingView final : public scrivolt::MainWindowView {
public:
    void AppendLogLines(std::string_view lines) override { Calls.push_back("log " + std::string(lines)); }
    // Handles the events queued so far, as a toolkit's pump does.
    void ProcessMessages() override {
        Calls.emplace_back("pump");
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
    void SetStartControlsEnabled(bool enabled) override { Calls.push_back(enabled ? "enable" : "disable"); }
    void SetFixEnabled(bool enabled) override { FixEnabled = enabled; }
    void SetCloseCaption(std::string_view caption) override { Calls.push_back("caption " + std::string(caption)); }
    void FocusCloseButton() override { Calls.emplace_back("focus close"); }
    void CloseWindow() override { Calls.emplace_back("close window"); }
    void ShowError(std::string_view title, std::string_view text) override {
        Calls.push_back("error box " + std::string(title) + ": " + std::string(text));
    }

    std::vector<std::string> Calls;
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
    void SetUp() override {
        // What an earlier batch may have left behind.
        scrivolt::busy = 1;
        scrivolt::cancel = 1;
        scrivolt::FillerBlock.fill(0);
    }

    RecordingView view_;
};

TEST_F(MainWindowControllerTest, FormCreateLeavesTheWindowIdleWithTheFillerBuilt) {
    MainWindowController controller(view_, {TwoFileBatch, TwoFileBatch}, "w");
    controller.FormCreate();
    EXPECT_EQ(view_.Calls, std::vector<std::string>{"caption Закрыть"});
    EXPECT_EQ(scrivolt::busy, 0);
    EXPECT_EQ(scrivolt::cancel, 0);
    EXPECT_TRUE(std::any_of(scrivolt::FillerBlock.begin(), scrivolt::FillerBlock.end(), [](auto b) { return b != 0; }));
}

TEST_F(MainWindowControllerTest, ABatchRunsBusyAndReturnsToIdle) {
    MainWindowController controller(view_, {TwoFileBatch, nullptr}, "work");
    controller.FormCreate();
    view_.Calls.clear();
    view_.Checked = true;
    int busyAtPump = -1;
    view_.OnPump = [&] { busyAtPump = scrivolt::busy; };
    controller.ButtonDECClick();
    // The focus leaves the start buttons before they are disabled, so that
    // Escape keeps reaching the close button.
    // The log's lines reach the view in blocks, before each pump and before
    // the window turns idle, which it does after one last pump.
    const std::vector<std::string> expected{
        "focus close", "disable", "caption Отмена", "log BATCH work ANSI", "pump", "log FILE1", "pump",
        "log FILE2\n...всё.", "pump", "caption Закрыть", "enable"};
    EXPECT_EQ(view_.Calls, expected);
    EXPECT_EQ(busyAtPump, 1);
    EXPECT_EQ(scrivolt::busy, 0);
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
        EXPECT_EQ(scrivolt::busy, 0);
        EXPECT_EQ(scrivolt::cancel, 1);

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
    // Every line is shown before the box.
    const std::vector<std::string> expected{
        "focus close", "disable", "caption Отмена", "log BATCH\nFILE1", "pump", "caption Закрыть", "enable",
        "error box Scrivolt by Dunmarrow: Cannot open \"src/a.mes\": Permission denied (error 13)"};
    EXPECT_EQ(view_.Calls, expected);
    EXPECT_EQ(scrivolt::busy, 0);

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
        EXPECT_EQ(scrivolt::cancel, 1);
        EXPECT_EQ(scrivolt::busy, 0);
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
