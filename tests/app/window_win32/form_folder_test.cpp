// The Win32 window's working folder: the program started with a folder as
// its argument (as Explorer starts it for a folder dropped on it), the
// folder button and a folder dropped on the window, each shown in the title.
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

std::string Native(const std::filesystem::path& path) {
    return platform::PathToUtf8(std::filesystem::path(path).make_preferred());
}

std::string TitleFor(const std::filesystem::path& folder) { return "Scrivolt V1.00 by Dunmarrow — " + Native(folder); }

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
    for (int round = 0; round < 300 && search.Found == nullptr; ++round) {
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
    const SIZE_T size = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* names = reinterpret_cast<wchar_t*>(drop + 1);
    std::copy(name.begin(), name.end(), names);
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

TEST_F(FormFolderTest, TheProgramWorksInTheFolderGivenAsItsArgument) {
    Workspace workspace("Перевод игры", true);
    Workspace appData(false);
    // The program remembers in %APPDATA%\Scrivolt: here a fresh one of the test's.
    wchar_t oldAppData[MAX_PATH]{};
    const DWORD hadAppData = GetEnvironmentVariableW(L"APPDATA", oldAppData, MAX_PATH);
    SetEnvironmentVariableW(L"APPDATA", appData.Root().c_str());

    std::wstring commandLine = L"\"" + platform::WideFromUtf8(SCRIVOLT_EXE_PATH) + L"\" \"" +
                               std::filesystem::path(workspace.Root()).make_preferred().native() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &child);
    SetEnvironmentVariableW(L"APPDATA", hadAppData != 0 ? oldAppData : nullptr);
    ASSERT_TRUE(started);

    HWND form = WaitForFormOf(child.dwProcessId);
    EXPECT_NE(form, nullptr);
    if (form != nullptr) {
        EXPECT_EQ(TextOf(form), TitleFor(workspace.Root()));
        PostMessageW(form, WM_CLOSE, 0, 0);
    }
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
    EXPECT_NE(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);

    std::vector<std::filesystem::path> askedAt;
    form.SetFolderAsker([&](const std::filesystem::path& start) -> std::optional<std::filesystem::path> {
        askedAt.push_back(start);
        return chosen.Root();
    });
    SendMessageW(form.ButtonFolder, BM_CLICK, 0, 0);
    EXPECT_EQ(askedAt, std::vector<std::filesystem::path>{first.Root()});
    EXPECT_EQ(TextOf(form.Handle()), TitleFor(chosen.Root()));

    SendMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(dropped.Root())), 0);
    EXPECT_EQ(TextOf(form.Handle()), TitleFor(dropped.Root()));
    EXPECT_EQ(testing_support::LogLines(form).back(), "Папка перевода: " + Native(dropped.Root()));
}
