// The Win32 main window over scripted batches, driven by window messages:
// layout, resources, run state, keyboard, cancel, close and the error box.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "app/window_win32/form_main.h"
#include "app/window_win32/log_view.h"
#include "platform/windows/utf8_text.h"
#include "run_control/batch_bracket.h"
#include "tests/app/window_win32/window_test_support.h"
#include "tests/support/window_fixtures.h"

using scrivolt::TFormMain;
using testing_support::ActionWindow;
using testing_support::IsChecked;
using testing_support::LogLines;
using testing_support::PostClick;
using testing_support::PostEscape;
using testing_support::PressEscape;
using testing_support::RunUntilQuit;
using testing_support::TextOf;
using testing_support::WatchErrorBoxes;
using Lines = std::vector<std::string>;

using testing_support::ScriptedBatch;

namespace {

// The window's state as the user sees it.
struct RunState {
    bool StartControlsEnabled;
    std::string CloseCaption;
    int Busy;

    static RunState Of(const TFormMain& form) {
        const bool enabled = IsWindowEnabled(form.ButtonDEC) != FALSE;
        // The start controls always change together.
        if ((IsWindowEnabled(form.ButtonCOMP) != FALSE) != enabled || (IsWindowEnabled(form.ASCII_ANSI) != FALSE) != enabled ||
            (IsWindowEnabled(form.ButtonFolder) != FALSE) != enabled)
            return {false, "MIXED", -1};
        return {enabled, TextOf(form.ButtonClose), form.Run().Busy()};
    }
};

void ExpectRunState(const RunState& actual, bool enabled, const char* caption, int busy) {
    EXPECT_EQ(actual.StartControlsEnabled, enabled);
    EXPECT_EQ(actual.CloseCaption, caption);
    EXPECT_EQ(actual.Busy, busy);
}

void ExpectIdle(const TFormMain& form) { ExpectRunState(RunState::Of(form), true, "Закрыть", 0); }

void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

int Scaled(int pixels) { return MulDiv(pixels, ScreenDpi(), 96); }

// A control's place in the form's client area.
RECT PlaceOf(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

SIZE TextExtent(HWND control) {
    const std::wstring text = platform::WideFromUtf8(TextOf(control));
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return extent;
}

// Handles whatever is pending, as the loop would between two user actions.
void Pump(TFormMain& form) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ASSERT_NE(message.message, static_cast<UINT>(WM_QUIT));
        form.DispatchQueuedMessage(message);
    }
}

// Pumps until the log has drawn its newest lines.
void SettleLog(TFormMain& form) {
    for (int round = 0; round < 200 && scrivolt::win32::LogRepaintPending(form.LOG); ++round) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump(form);
    }
    ASSERT_FALSE(scrivolt::win32::LogRepaintPending(form.LOG));
}

bool QuitPending() {
    MSG message{};
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

class FormMainTest : public testing::Test {
protected:
    void SetUp() override { testing_support::DrainMessageQueue(); }
    void TearDown() override { testing_support::DrainMessageQueue(); }
};

TEST_F(FormMainTest, StartState) {
    ScriptedBatch batch;
    TFormMain form(batch.Both(), "C:/work/dir");
    HWND window = form.Handle();

    // The title names the working folder in full, in the platform's form.
    EXPECT_EQ(TextOf(window), "Scrivolt V1.00 by Dunmarrow — C:\\work\\dir");
    wchar_t className[32]{};
    GetClassNameW(window, className, 32);
    EXPECT_STREQ(className, L"TFormMain");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, Scaled(401));
    EXPECT_EQ(client.bottom, Scaled(257));
    // A sizing border, the system menu, the minimise and the maximise box.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    constexpr DWORD frameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
    EXPECT_EQ(style & frameStyle, frameStyle);
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO iconInfo{};
    ASSERT_TRUE(GetIconInfo(icon, &iconInfo));
    BITMAP iconBitmap{};
    GetObjectW(iconInfo.hbmColor, sizeof iconBitmap, &iconBitmap);
    DeleteObject(iconInfo.hbmColor);
    DeleteObject(iconInfo.hbmMask);
    EXPECT_EQ(iconBitmap.bmWidth, GetSystemMetrics(SM_CXICON));

    // FormCreate: idle run flags.
    ExpectIdle(form);
    EXPECT_FALSE(form.Run().CancelAsked());

    EXPECT_FALSE(IsChecked(form.ASCII_ANSI));
    EXPECT_EQ(TextOf(form.LOG), "");
    const auto logStyle = static_cast<DWORD>(GetWindowLongPtrW(form.LOG, GWL_STYLE));
    // A vertical scroll bar only: long lines wrap.
    EXPECT_EQ(logStyle & (WS_VSCROLL | WS_HSCROLL), static_cast<DWORD>(WS_VSCROLL));

    struct Control {
        HWND Window;
        RECT Place;
        const char* Caption;
    };
    const Control controls[] = {
        {form.ButtonClose, {320, 8, 395, 33}, "Закрыть"},
        {form.ButtonDEC, {8, 8, 83, 33}, "Декомпиль"},
        {form.ButtonCOMP, {96, 8, 171, 33}, "Компиль"},
        {form.ASCII_ANSI, {184, 16, 305, 33}, "Конверт ASCII/ANSI"},
        {form.ButtonFolder, {8, 40, 83, 65}, "Папка…"},
        {form.ButtonCHECK, {96, 40, 171, 65}, "Проверить"},
        {form.ButtonFIX, {184, 40, 259, 65}, "Исправить"},
        {form.LOG, {8, 72, 393, 249}, ""},
    };
    const RECT closePlace = PlaceOf(form.ButtonClose);
    for (const Control& control : controls) {
        SCOPED_TRACE(control.Caption);
        const RECT place = PlaceOf(control.Window);
        const RECT expected{Scaled(control.Place.left), Scaled(control.Place.top), Scaled(control.Place.right),
                            Scaled(control.Place.bottom)};
        EXPECT_EQ(TextOf(control.Window), control.Caption);
        // The standard 8-point dialog face on every control.
        LOGFONTW font{};
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control.Window, WM_GETFONT, 0, 0)), sizeof font, &font));
        EXPECT_EQ(font.lfHeight, -MulDiv(8, ScreenDpi(), 72));
        EXPECT_STREQ(font.lfFaceName, L"MS Shell Dlg");
        const auto controlStyle = static_cast<DWORD>(GetWindowLongPtrW(control.Window, GWL_STYLE));
        EXPECT_TRUE(controlStyle & WS_TABSTOP);
        if (control.Window == form.ASCII_ANSI) {
            // The check box may grow to hold its caption, but not into ButtonClose.
            EXPECT_EQ(place.left, expected.left);
            EXPECT_EQ(place.top, expected.top);
            EXPECT_EQ(place.bottom, expected.bottom);
            EXPECT_GE(place.right, expected.right);
            EXPECT_LE(place.right, closePlace.left);
            SIZE ideal{};
            ASSERT_TRUE(SendMessageW(control.Window, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
            EXPECT_LE(ideal.cx, place.right - place.left);
            EXPECT_EQ(controlStyle & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX));
        } else {
            EXPECT_EQ(place.left, expected.left);
            EXPECT_EQ(place.top, expected.top);
            EXPECT_EQ(place.right, expected.right);
            EXPECT_EQ(place.bottom, expected.bottom);
        }
        if (control.Window != form.LOG && control.Window != form.ASCII_ANSI) {
            // No default button, and the caption fits within the button's edges.
            EXPECT_EQ(controlStyle & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
            EXPECT_LE(TextExtent(control.Window).cx + Scaled(8), place.right - place.left);
        }
    }

    // Nothing to mend before a check has found it.
    EXPECT_TRUE(IsWindowEnabled(form.ButtonCHECK));
    EXPECT_FALSE(IsWindowEnabled(form.ButtonFIX));

    // Tab order: ButtonClose, ButtonDEC, ButtonCOMP, ASCII_ANSI, ButtonFolder, ButtonCHECK, (ButtonFIX once
    // enabled,) LOG, and round again.
    const HWND tabOrder[] = {form.ButtonClose,  form.ButtonDEC,   form.ButtonCOMP, form.ASCII_ANSI,
                             form.ButtonFolder, form.ButtonCHECK, form.LOG,        form.ButtonClose};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        EXPECT_EQ(GetNextDlgTabItem(window, tabOrder[i], FALSE), tabOrder[i + 1]) << i;

    form.ShowCentred();
    Pump(form);
    RECT frame{};
    GetWindowRect(window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)), 2);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 2);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetFocus(), form.ButtonClose);
}

// Every control's place in the client area, ButtonClose first.
std::vector<RECT> ControlPlaces(const TFormMain& form) {
    return {PlaceOf(form.ButtonClose), PlaceOf(form.ButtonDEC), PlaceOf(form.ButtonCOMP), PlaceOf(form.ASCII_ANSI),
            PlaceOf(form.LOG)};
}

void ExpectSamePlaces(const std::vector<RECT>& actual, const std::vector<RECT>& expected, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(actual[i].left, expected[i].left) << i;
        EXPECT_EQ(actual[i].top, expected[i].top) << i;
        EXPECT_EQ(actual[i].right, expected[i].right) << i;
        EXPECT_EQ(actual[i].bottom, expected[i].bottom) << i;
    }
}

// LOG's right and bottom edges 8 pixels (scaled) in from the client area's.
void ExpectLogFillsClient(const TFormMain& form, int dpi) {
    RECT client{};
    GetClientRect(form.Handle(), &client);
    const RECT log = PlaceOf(form.LOG);
    EXPECT_EQ(log.right, client.right - MulDiv(8, dpi, 96));
    EXPECT_EQ(log.bottom, client.bottom - MulDiv(8, dpi, 96));
}

SIZE FrameFor(HWND window, int clientWidth, int clientHeight) {
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Resized or maximized, the window keeps every control in its place and
// only the log follows its right and bottom edges; it never gets smaller
// than its design.
TEST_F(FormMainTest, ResizingMovesOnlyTheLog) {
    ScriptedBatch batch;
    TFormMain form(batch.Both());
    HWND window = form.Handle();
    form.ShowCentred();
    Pump(form);
    const std::vector<RECT> designed = ControlPlaces(form);
    ExpectLogFillsClient(form, ScreenDpi());

    MINMAXINFO limits{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    const SIZE smallest = FrameFor(window, Scaled(401), Scaled(257));
    EXPECT_EQ(limits.ptMinTrackSize.x, smallest.cx);
    EXPECT_EQ(limits.ptMinTrackSize.y, smallest.cy);

    struct Case {
        const char* Name;
        SIZE Asked;     // client area, at 96 pixels per inch
        SIZE Expected;
    };
    const Case cases[] = {
        // Sizes that fit a 1024 x 768 screen at 200 %.
        {"larger", {480, 330}, {480, 330}},
        {"taller only", {401, 340}, {401, 340}},
        {"smaller than the design", {300, 150}, {401, 257}},
        {"back to the design", {401, 257}, {401, 257}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const SIZE frame = FrameFor(window, Scaled(c.Asked.cx), Scaled(c.Asked.cy));
        SetWindowPos(window, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER);
        Pump(form);
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, Scaled(c.Expected.cx));
        EXPECT_EQ(client.bottom, Scaled(c.Expected.cy));
        std::vector<RECT> places = ControlPlaces(form);
        ExpectSamePlaces(places, designed, 4);
        EXPECT_EQ(places[4].left, designed[4].left);
        EXPECT_EQ(places[4].top, designed[4].top);
        ExpectLogFillsClient(form, ScreenDpi());
    }

    ShowWindow(window, SW_MAXIMIZE);
    Pump(form);
    EXPECT_TRUE(IsZoomed(window));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_GT(client.right, Scaled(401));
    EXPECT_GT(client.bottom, Scaled(257));
    ExpectSamePlaces(ControlPlaces(form), designed, 4);
    ExpectLogFillsClient(form, ScreenDpi());
    ShowWindow(window, SW_RESTORE);
    Pump(form);
    ExpectSamePlaces(ControlPlaces(form), designed, 5);
}

// Moved to a monitor of another DPI, the window lays itself out again at
// that DPI, in the frame Windows suggests.
TEST_F(FormMainTest, DpiChangeLaysTheWindowOutAgain) {
    ScriptedBatch batch;
    TFormMain form(batch.Both());
    HWND window = form.Handle();
    form.ShowCentred();
    Pump(form);
    for (const int dpi : {ScreenDpi() == 144 ? 192 : 144, ScreenDpi()}) {
        SCOPED_TRACE(dpi);
        const auto at = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
        RECT frame{};
        GetWindowRect(window, &frame);
        const SIZE size = FrameFor(window, at(500), at(300));
        RECT suggested{frame.left, frame.top, frame.left + size.cx, frame.top + size.cy};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        Pump(form);
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, at(500));
        EXPECT_EQ(client.bottom, at(300));
        const RECT dec = PlaceOf(form.ButtonDEC);
        EXPECT_EQ(dec.left, at(8));
        EXPECT_EQ(dec.top, at(8));
        EXPECT_EQ(dec.right - dec.left, at(75));
        EXPECT_EQ(dec.bottom - dec.top, at(25));
        const RECT close = PlaceOf(form.ButtonClose);
        EXPECT_EQ(close.left, at(320));
        const RECT log = PlaceOf(form.LOG);
        EXPECT_EQ(log.left, at(8));
        EXPECT_EQ(log.top, at(72));
        // The second row is scaled as the first.
        const RECT check = PlaceOf(form.ButtonCHECK);
        EXPECT_EQ(check.left, at(96));
        EXPECT_EQ(check.top, at(40));
        ExpectLogFillsClient(form, dpi);
        for (HWND control : {form.ButtonClose, form.ButtonDEC, form.ASCII_ANSI, form.ButtonFolder, form.ButtonCHECK,
                             form.ButtonFIX, form.LOG}) {
            LOGFONTW font{};
            ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font));
            EXPECT_EQ(font.lfHeight, -MulDiv(8, dpi, 72));
        }
        // The smallest size is the design at the new DPI.
        MINMAXINFO limits{};
        SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, FrameFor(window, at(401), at(257)).cx);
    }
}

// The resources of scrivolt.exe itself: version, manifest and icon.
TEST(ProgramResourcesTest, VersionManifestAndIcon) {
    const std::wstring program = platform::WideFromUtf8(SCRIVOLT_EXE_PATH);
    DWORD ignored = 0;
    std::vector<BYTE> version(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    ASSERT_FALSE(version.empty()) << SCRIVOLT_EXE_PATH;
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    const std::pair<const wchar_t*, const char*> strings[] = {
        {L"CompanyName", "Dunmarrow"},        {L"FileDescription", "Scrivolt"}, {L"FileVersion", "1.1.0.0"},
        {L"InternalName", "Scrivolt"},        {L"OriginalFilename", "scrivolt.exe"},
        {L"ProductName", "Scrivolt"},         {L"ProductVersion", "1.1.0.0"},
    };
    for (const auto& [name, value] : strings) {
        wchar_t* text = nullptr;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\000004B0\\") + name;
        ASSERT_TRUE(VerQueryValueW(version.data(), path.c_str(), reinterpret_cast<void**>(&text), &size)) << value;
        EXPECT_EQ(platform::Utf8FromWide(text), value);
    }

    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    const std::string manifestText(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                                   SizeofResource(module, manifest));
    EXPECT_NE(manifestText.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    // Aware of each monitor's DPI, so that moving to another one sends WM_DPICHANGED.
    EXPECT_NE(manifestText.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(manifestText.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    EXPECT_NE(manifestText.find("level=\"asInvoker\""), std::string::npos);
    // The icon group: one 32 x 32 picture.
    HRSRC group = FindResourceW(module, L"SCRIVOLT", MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    EXPECT_EQ(directory[4], 1);  // count
    EXPECT_EQ(directory[6], 32);  // width
    EXPECT_EQ(directory[7], 32);  // height
    FreeLibrary(module);
}

// Both buttons start their own batch in the work folder, with the check
// box's state, and the log keeps the lines of every batch in order.
TEST_F(FormMainTest, BatchButtonsRunTheirBatches) {
    ScriptedBatch decompile;
    ScriptedBatch compile;
    compile.Files = {"ONE"};
    TFormMain form({decompile.Function("DEC"), compile.Function("COMP")}, "C:/work/dir");

    Click(form.ButtonDEC);
    Click(form.ASCII_ANSI);
    Click(form.ButtonCOMP);

    EXPECT_EQ(decompile.WorkDirs, std::vector<std::filesystem::path>{"C:/work/dir"});
    EXPECT_EQ(compile.WorkDirs, std::vector<std::filesystem::path>{"C:/work/dir"});
    EXPECT_EQ(decompile.AnsiShifts, std::vector<bool>{false});
    EXPECT_EQ(compile.AnsiShifts, std::vector<bool>{true});
    EXPECT_EQ(LogLines(form), (Lines{"DEC", "FILE1", "FILE2", "FILE3", "...всё.", "COMP", "ONE", "...всё."}));
    ExpectIdle(form);
}

// The log takes far more than an edit control's default 32 K characters and
// scrolls to its newest line after every batch.
TEST_F(FormMainTest, LogHoldsAnyLengthAndFollowsNewestLine) {
    ScriptedBatch batch;
    batch.Files = {std::string(300, 'W')};
    for (int i = 0; i < 400; ++i) batch.Files.push_back("LINE " + std::to_string(i) + " " + std::string(40, 'X') + " Ж");
    TFormMain form(batch.Both());
    form.ShowCentred();
    Pump(form);

    Click(form.ButtonDEC);
    // The user scrolls back to the first lines; the next batch brings the newest into view.
    SendMessageW(form.LOG, WM_VSCROLL, SB_TOP, 0);
    ASSERT_EQ(SendMessageW(form.LOG, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    Click(form.ButtonCOMP);
    SettleLog(form);

    const Lines lines = LogLines(form);
    // Each batch: its first line, the files and the end line.
    const std::size_t batchLines = batch.Files.size() + 2;
    ASSERT_EQ(lines.size(), 2 * batchLines);
    EXPECT_EQ(lines[1], batch.Files[0]);
    EXPECT_EQ(lines[2 * batchLines - 2], batch.Files.back());
    EXPECT_GT(GetWindowTextLengthW(form.LOG), 32767);
    EXPECT_EQ(SendMessageW(form.LOG, EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(lines.size()));
    // The last lines are on screen.
    EXPECT_GT(SendMessageW(form.LOG, EM_GETFIRSTVISIBLELINE, 0, 0), static_cast<LRESULT>(lines.size() - 20));
}

// What the user sees while a batch runs, as a message handled by the pump
// sees it. A click on a disabled start button then starts nothing.
TEST_F(FormMainTest, BusyStateSeenFromPump) {
    ScriptedBatch batch;
    TFormMain form(batch.Both());
    form.ShowCentred();
    Pump(form);
    ActionWindow actions;
    std::vector<RunState> seen;
    HWND focusSeen = nullptr;
    actions.Post([&] {
        seen.push_back(RunState::Of(form));
        focusSeen = GetFocus();
        PostClick(form.ButtonDEC);
        PostClick(form.ButtonCOMP);
    });

    Click(form.ButtonDEC);

    ASSERT_EQ(seen.size(), 1u);
    ExpectRunState(seen[0], false, "Отмена", 1);
    // The click gave ButtonDEC the focus; disabled, it handed it to ButtonClose.
    EXPECT_EQ(focusSeen, form.ButtonClose);
    EXPECT_EQ(batch.Handled, (Lines{"FILE1", "FILE2", "FILE3"}));
    EXPECT_EQ(LogLines(form), (Lines{"DEC", "FILE1", "FILE2", "FILE3", "...всё."}));
    ExpectIdle(form);
}

// A click on ButtonClose while a file is processed is handled at the check
// before the next file: that file is not begun, the batch ends with
// "...не всё." and the window stays open. Repeated clicks change nothing;
// the next batch starts with cancel cleared; a click when idle closes the
// window and ends the program's loop.
TEST_F(FormMainTest, CloseButtonCancelsBetweenFiles) {
    ScriptedBatch batch;
    TFormMain form(batch.Both());
    form.ShowCentred();
    batch.AfterFile = [&](const std::string& file) {
        if (file == "FILE1" && batch.Handled.size() == 1)
            for (int click = 0; click < 3; ++click) PostClick(form.ButtonClose);
    };

    Click(form.ButtonDEC);

    EXPECT_EQ(batch.Handled, Lines{"FILE1"});
    EXPECT_EQ(LogLines(form).back(), "...не всё.");
    ExpectIdle(form);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    EXPECT_FALSE(QuitPending());

    Click(form.ButtonCOMP);
    EXPECT_EQ(batch.Handled.size(), 4u);
    EXPECT_EQ(LogLines(form).back(), "...всё.");

    EXPECT_EQ(RunUntilQuit(form, [&] { PostClick(form.ButtonClose); }), 0);
    EXPECT_EQ(form.Handle(), nullptr);
}

// Tab moves through the controls in order, out of the log too; Enter in the
// log inserts nothing and clicks nothing.
TEST_F(FormMainTest, TabAndEnter) {
    ScriptedBatch batch;
    TFormMain form(batch.Both());
    form.ShowCentred();
    Pump(form);
    ASSERT_EQ(GetFocus(), form.ButtonClose);

    const HWND order[] = {form.ButtonDEC,    form.ButtonCOMP, form.ASCII_ANSI, form.ButtonFolder,
                          form.ButtonCHECK, form.LOG,        form.ButtonClose};
    for (HWND next : order) {
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001);
        Pump(form);
        EXPECT_EQ(GetFocus(), next) << TextOf(next);
    }

    SetFocus(form.LOG);
    PostMessageW(form.LOG, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    Pump(form);
    EXPECT_EQ(TextOf(form.LOG), "");
    EXPECT_TRUE(batch.Handled.empty());
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    EXPECT_FALSE(QuitPending());
}

// Escape alone is a click on ButtonClose, wherever the focus is: while a
// batch runs it cancels, when idle it closes the window. With Shift, Ctrl or
// Alt held it does nothing.
TEST_F(FormMainTest, EscapeClicksCloseButton) {
    ScriptedBatch batch;
    TFormMain form(batch.Both());
    form.ShowCentred();
    Pump(form);

    const std::pair<int, const char*> modifiers[] = {{VK_SHIFT, "Shift"}, {VK_CONTROL, "Ctrl"}, {VK_MENU, "Alt"}};
    for (const auto& [modifier, name] : modifiers) {
        PressEscape(form, form.ButtonDEC, {modifier});
        EXPECT_TRUE(IsWindowVisible(form.Handle())) << name;
        EXPECT_FALSE(QuitPending()) << name;
    }

    // The multi-line log would turn Escape into a close of the window.
    batch.AfterFile = [&](const std::string& file) {
        if (file == "FILE2") PostEscape(form.LOG);
    };
    Click(form.ButtonDEC);
    EXPECT_EQ(batch.Handled, (Lines{"FILE1", "FILE2"}));
    EXPECT_EQ(LogLines(form).back(), "...не всё.");
    ExpectIdle(form);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    EXPECT_FALSE(QuitPending());

    batch.AfterFile = [](const std::string&) {};
    EXPECT_EQ(RunUntilQuit(form, [&] { PostEscape(form.LOG); }), 0);
    EXPECT_EQ(form.Handle(), nullptr);
}

// A click on ButtonClose, or Escape, made while the last file is processed
// waits in the queue past the batch's last check. It is handled while the
// batch still runs, so it never closes the window and its log, whether the
// batch ends normally or by a failure (whose error box runs a loop of its own).
TEST_F(FormMainTest, ActionDuringLastFileKeepsTheWindow) {
    const std::pair<const char*, void (*)(const TFormMain&)> actions[] = {
        {"click", [](const TFormMain& form) { PostClick(form.ButtonClose); }},
        {"Escape", [](const TFormMain& form) { PostEscape(form.LOG); }},
    };
    for (const bool fails : {false, true}) {
        for (const auto& [name, action] : actions) {
            SCOPED_TRACE(std::string(name) + (fails ? ", batch fails" : ", batch ends"));
            ScriptedBatch batch;
            TFormMain form(batch.Both());
            form.ShowCentred();
            Pump(form);
            batch.AfterFile = [&, action = action](const std::string& file) {
                if (file != "FILE3") return;
                action(form);
                if (fails) throw std::runtime_error("failure");
            };

            if (fails) WatchErrorBoxes(form, "Scrivolt by Dunmarrow", [&] { Click(form.ButtonDEC); });
            else Click(form.ButtonDEC);
            Pump(form);  // whatever the batch left for the loop
            if (HasFatalFailure()) return;  // the window closed: the rest would wait for it

            EXPECT_EQ(batch.Handled.size(), 3u);
            // A failure's text stays in the log after its box.
            EXPECT_EQ(LogLines(form).back(), fails ? "failure" : "...всё.");
            ExpectIdle(form);
            EXPECT_TRUE(IsWindowVisible(form.Handle()));
            EXPECT_FALSE(QuitPending());

            // When idle, the same action closes the window.
            batch.AfterFile = [](const std::string&) {};
            EXPECT_EQ(RunUntilQuit(form, [&, action = action] { action(form); }), 0);
            EXPECT_EQ(form.Handle(), nullptr);
        }
    }
}

// Closing the window during a batch lets the batch finish the file in hand
// and its end step; then the program's loop ends.
TEST_F(FormMainTest, ClosingDuringBatchEndsProgramAfterBatch) {
    ScriptedBatch batch;
    TFormMain form(batch.Both());
    form.ShowCentred();
    batch.AfterFile = [&](const std::string& file) {
        if (file == "FILE1") PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    };

    const int exitCode = RunUntilQuit(form, [&] { PostClick(form.ButtonDEC); });

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(form.Terminated());
    EXPECT_EQ(batch.Handled, Lines{"FILE1"});
    EXPECT_EQ(LogLines(form), (Lines{"DEC", "FILE1", "...не всё."}));
    ExpectIdle(form);
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
}

TEST_F(FormMainTest, ClosingWhenIdleEndsProgram) {
    ScriptedBatch batch;
    TFormMain form(batch.Both());
    form.ShowCentred();

    EXPECT_EQ(RunUntilQuit(form, [&] { PostMessageW(form.Handle(), WM_CLOSE, 0, 0); }), 0);
    EXPECT_TRUE(batch.Handled.empty());
    EXPECT_EQ(form.Handle(), nullptr);
}

// A failure ends the batch without an end line; its text goes to the real
// error box, owned by the window and shown over a window that is idle again.
TEST_F(FormMainTest, FailureIsShownInErrorBox) {
    ScriptedBatch batch;
    const auto failing = [](scrivolt::BatchHost& host, const std::filesystem::path&) {
        scrivolt::BatchBracket bracket(host, "DEC");
        host.AppendLine("FILE1");
        throw std::runtime_error("Нельзя открыть \"src/a.mes\" (error 13)");
    };
    TFormMain form({failing, batch.Function("COMP")});
    form.ShowCentred();

    const auto seen = WatchErrorBoxes(form, "Scrivolt by Dunmarrow", [&] { Click(form.ButtonDEC); });

    EXPECT_EQ(seen.Count, 1);
    EXPECT_EQ(seen.Text, "Нельзя открыть \"src/a.mes\" (error 13)");
    EXPECT_EQ(seen.Owner, form.Handle());
    EXPECT_TRUE(seen.OkOnly);
    EXPECT_TRUE(seen.ErrorIcon);
    EXPECT_TRUE(seen.StartControlsEnabled);
    EXPECT_EQ(seen.CloseCaption, "Закрыть");
    EXPECT_EQ(LogLines(form), (Lines{"DEC", "FILE1", "Нельзя открыть \"src/a.mes\" (error 13)"}));
    ExpectIdle(form);

    Click(form.ButtonCOMP);
    EXPECT_EQ(LogLines(form).back(), "...всё.");
}

}  // namespace
