// The Win32 window's working folder: the program started with a folder as
// its argument (as Explorer starts it for a folder dropped on it), the
// folder button and a folder dropped on the window, each shown in the title.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "app/window_controller/user_settings.h"
#include "app/window_win32/form_main.h"
#include "platform/utf8_path.h"
#include "platform/windows/utf8_text.h"
#include "tests/app/window_win32/window_test_support.h"
#include "tests/support/window_fixtures.h"
#include "tests/support/workspace.h"

using scrivolt::TFormMain;
using testing_support::ScriptedBatch;
using testing_support::TextOf;
using testing_support::Workspace;

namespace {

// The path is copied because make_preferred changes it in place: "C:/a/b" becomes "C:\a\b".
// Expected texts and remembered folders go through here, so a mere difference of separators can't
// fail a comparison.
std::string Native(const std::filesystem::path& path) {
    return platform::PathToUtf8(std::filesystem::path(path).make_preferred());
}

std::string TitleFor(const std::filesystem::path& folder) { return "Scrivolt V1.00 by Dunmarrow — " + Native(folder); }

// Posted messages belong to the thread, not to a window, so the queue is drained on both sides of
// each test to keep one test's leftovers from the next.
class FormFolderTest : public testing::Test {
protected:
    void SetUp() override { testing_support::DrainMessageQueue(); }
    void TearDown() override { testing_support::DrainMessageQueue(); }
};

// The visible main window of process `process`, once it is there.
HWND WaitForFormOf(DWORD process) {
    struct Search {
        DWORD Process;
        HWND Found;
    } search{process, nullptr};
    // At most 300 rounds with 50 ms of sleep, about 15 seconds, since the other process needs time
    // to start; after that the result is null and the caller must check it.
    for (int round = 0; round < 300 && search.Found == nullptr; ++round) {
        // A Windows callback can't be a lambda with captures, so the search state travels through
        // the LPARAM. Returning FALSE ends the enumeration at the first match.
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t className[32]{};
                GetClassNameW(window, className, 32);
                if (owner == s->Process && IsWindowVisible(window) && std::wstring(className) == L"TFormMain") {
                    s->Found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.Found == nullptr) Sleep(50);
    }
    return search.Found;
}

// A drop of `path` from Explorer: the DROPFILES block with one wide name.
HGLOBAL DropOf(const std::filesystem::path& path) {
    const std::wstring name = path.native();
    // The name list ends with an empty name, hence two extra characters: "C:\a" takes 4 + 2 wide
    // characters, 12 bytes, after the header.
    const SIZE_T size = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
    // GHND gives zeroed memory, so both terminators are already in place and only the name itself
    // is copied. The memory is also movable, so it has to be locked to get a pointer.
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // An offset in bytes from the start of the block, not a pointer; it must agree with where
    // `names` begins below.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* names = reinterpret_cast<wchar_t*>(drop + 1);
    std::copy(name.begin(), name.end(), names);
    GlobalUnlock(memory);
    // The caller doesn't free the block: by the convention of WM_DROPFILES, its receiver releases
    // it.
    return memory;
}

}  // namespace

TEST_F(FormFolderTest, TheProgramWorksInTheFolderGivenAsItsArgument) {
    Workspace workspace("Перевод игры", true);
    Workspace appData(false);
    // The program remembers in %APPDATA%\Scrivolt: here a fresh one of the test's.
    wchar_t oldAppData[MAX_PATH]{};
    const DWORD hadAppData = GetEnvironmentVariableW(L"APPDATA", oldAppData, MAX_PATH);
    // The child copies this process's environment when it is created, so the variable is changed
    // before CreateProcessW and put back right after it, ahead of the assertion that could leave
    // the test early.
    SetEnvironmentVariableW(L"APPDATA", appData.Root().c_str());

    // The folder's name holds a space, so without the quotes it would arrive as two arguments. The
    // string isn't const because CreateProcessW may write into its buffer.
    std::wstring commandLine = L"\"" + platform::WideFromUtf8(SCRIVOLT_EXE_PATH) + L"\" \"" +
                               std::filesystem::path(workspace.Root()).make_preferred().native() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &child);
    // A length of 0 means there was no value to restore; passing null then removes the variable
    // instead of leaving it empty.
    SetEnvironmentVariableW(L"APPDATA", hadAppData != 0 ? oldAppData : nullptr);
    ASSERT_TRUE(started);

    HWND form = WaitForFormOf(child.dwProcessId);
    // Not an ASSERT: the child must still be ended and its handles closed when no window appears.
    EXPECT_NE(form, nullptr);
    if (form != nullptr) {
        EXPECT_EQ(TextOf(form), TitleFor(workspace.Root()));
        PostMessageW(form, WM_CLOSE, 0, 0);
    }
    // A child that doesn't end within 20 seconds is killed with code 99, so the test fails on the
    // exit code instead of hanging.
    if (WaitForSingleObject(child.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 99);
    DWORD exitCode = 99;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(exitCode, 0u);

    // The folder is remembered for the user, and its log starts as Notepad reads UTF-8.
    const scrivolt::UserSettings remembered = scrivolt::ReadUserSettings(appData.Root() / "Scrivolt");
    ASSERT_TRUE(remembered.LastFolder);
    EXPECT_EQ(Native(*remembered.LastFolder), Native(workspace.Root()));
    EXPECT_TRUE(remembered.Window);
    EXPECT_TRUE(workspace.ReadText("scrivolt.log").starts_with("\xEF\xBB\xBF==== ")) << workspace.ReadText("scrivolt.log");
}

TEST_F(FormFolderTest, TheFolderButtonAndADropChangeTheFolderAndTheTitle) {
    Workspace first;
    Workspace chosen;
    Workspace dropped("Брошенная папка", true);
    ScriptedBatch batch;
    TFormMain form(batch.Both(), first.Root());
    form.ShowCentred();
    EXPECT_EQ(TextOf(form.Handle()), TitleFor(first.Root()));
    // The drop below is sent straight to the window, which works without this style, so the style
    // that lets Explorer offer drops is checked separately.
    EXPECT_NE(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);

    std::vector<std::filesystem::path> askedAt;
    // Answers in place of a folder dialog, which would wait for a user, and records the folder it
    // was asked to start from.
    form.SetFolderAsker([&](const std::filesystem::path& start) -> std::optional<std::filesystem::path> {
        askedAt.push_back(start);
        return chosen.Root();
    });
    // SendMessageW returns only after the click is handled, so the results can be checked at once.
    SendMessageW(form.ButtonFolder, BM_CLICK, 0, 0);
    EXPECT_EQ(askedAt, std::vector<std::filesystem::path>{first.Root()});
    EXPECT_EQ(TextOf(form.Handle()), TitleFor(chosen.Root()));

    SendMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(dropped.Root())), 0);
    EXPECT_EQ(TextOf(form.Handle()), TitleFor(dropped.Root()));
    EXPECT_EQ(testing_support::LogLines(form).back(), "Папка перевода: " + Native(dropped.Root()));
}

namespace {

// The first top-level window of `process` with the class `className`, once it is there.
HWND WaitForWindowOf(DWORD process, const wchar_t* className) {
    // The class name is carried here too, as the callback can't see the function's parameters.
    struct Search {
        DWORD Process;
        const wchar_t* Class;
        HWND Found;
    } search{process, className, nullptr};
    for (int round = 0; round < 300 && search.Found == nullptr; ++round) {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t name[32]{};
                GetClassNameW(window, name, 32);
                if (owner != s->Process || !IsWindowVisible(window) || std::wstring(name) != s->Class) return TRUE;
                s->Found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.Found == nullptr) Sleep(50);
    }
    return search.Found;
}

}  // namespace

// A window program has no console: the help, the version and bad usage come
// in a box, and the exit code is a program's.
TEST_F(FormFolderTest, HelpVersionAndBadUsageAnswerInABoxWithTheirExitCode) {
    struct Case {
        std::wstring Arguments;
        // Only the beginning is compared, because the help and the folder message go on after it.
        std::string TextStart;
        DWORD ExitCode;
    };
    const Case cases[] = {
        {L"--version", "Scrivolt 1.1.0.0", 0},
        {L"-h", "Использование: scrivolt [ПАПКА]", 0},
        {L"--bogus", "Неизвестный ключ «--bogus».", 2},
        {L"C:\\nowhere\\перевод", "Папки C:\\nowhere\\перевод нет (или это не папка): ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TextStart);
        std::wstring commandLine = L"\"" + platform::WideFromUtf8(SCRIVOLT_EXE_PATH) + L"\" " + c.Arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &child));
        // The window class of system dialogs, message boxes included.
        HWND box = WaitForWindowOf(child.dwProcessId, L"#32770");
        EXPECT_NE(box, nullptr);
        if (box != nullptr) {
            EXPECT_EQ(TextOf(box), "Scrivolt by Dunmarrow");
            const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
            EXPECT_TRUE(text.starts_with(c.TextStart)) << text;
            // The same command a press of OK sends; it closes the box and lets the program go on
            // to its exit code.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        if (WaitForSingleObject(child.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 99);
        DWORD exitCode = 99;
        GetExitCodeProcess(child.hProcess, &exitCode);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        EXPECT_EQ(exitCode, c.ExitCode);
    }
}

// The window opens where it was closed; a place off every screen opens centred.
TEST_F(FormFolderTest, TheWindowOpensWhereItWasClosed) {
    Workspace settings(false);
    Workspace work;
    ScriptedBatch batch;
    RECT closedAt{};
    {
        TFormMain form(batch.Both(), work.Root(), settings.Root());
        form.ShowCentred();
        // Moves the window only: the flags make the zero size and the null window order ignored.
        SetWindowPos(form.Handle(), nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Read before WM_CLOSE, while the window still has a rectangle to compare with the next
        // one's.
        GetWindowRect(form.Handle(), &closedAt);
        SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    }
    testing_support::DrainMessageQueue();
    {
        TFormMain form(batch.Both(), work.Root(), settings.Root());
        form.ShowRemembered();
        RECT openedAt{};
        GetWindowRect(form.Handle(), &openedAt);
        EXPECT_EQ(openedAt.left, closedAt.left);
        EXPECT_EQ(openedAt.top, closedAt.top);
        EXPECT_TRUE(IsWindowVisible(form.Handle()));
        SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    }
    testing_support::DrainMessageQueue();

    scrivolt::UserSettings offScreen = scrivolt::ReadUserSettings(settings.Root());
    // The place is dereferenced next, so going on without one would be undefined.
    ASSERT_TRUE(offScreen.Window);
    offScreen.Window->Left = -30000;
    scrivolt::WriteUserSettings(settings.Root(), offScreen);
    TFormMain form(batch.Both(), work.Root(), settings.Root());
    form.ShowRemembered();
    RECT frame{};
    GetWindowRect(form.Handle(), &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // For a window outside every monitor this gives the primary one, so a form left at -30000 is
    // measured against a real centre and fails.
    GetMonitorInfoW(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    // Left plus right is twice the centre, so 2 allows one pixel of rounding: a frame 385 wide on
    // a work area from 0 to 1920 may lie at 767 to 1152, and 1919 differs from 1920 by 1.
    EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)), 2);
}
