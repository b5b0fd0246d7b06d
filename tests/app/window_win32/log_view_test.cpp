// The Win32 log pane on its own: what it holds and answers, that the user
// cannot change it, how it wraps and scrolls, and what it copies.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "app/window_controller/log_lines.h"
#include "app/window_win32/log_view.h"
#include "app/window_win32/win32_handles.h"
#include "platform/windows/utf8_text.h"
#include "tests/app/window_win32/window_test_support.h"

using scrivolt::win32::AppendLogLines;
using scrivolt::win32::LogRepaintPending;
using testing_support::TextOf;

namespace {

// A pane of the window's size, in a window of its own.
class LogPane {
public:
    LogPane() {
        scrivolt::win32::RegisterLogClass(GetModuleHandleW(nullptr));
        window_.reset(CreateWindowExW(WS_EX_CLIENTEDGE, scrivolt::win32::LogClassName, L"", WS_POPUP | WS_VISIBLE | WS_VSCROLL,
                                      0, 0, 385, 209, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        font_.reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg"));
        SendMessageW(Window(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    HWND Window() const { return window_.get(); }

    // Handles messages until the appended lines are drawn.
    void Settle() const {
        for (int round = 0; round < 200; ++round) {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            if (!LogRepaintPending(Window())) return;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        FAIL() << "the log was never redrawn";
    }
    // Sends a key with Control held in this thread's keyboard state.
    void ControlKey(WPARAM key) const {
        BYTE keys[256]{};
        GetKeyboardState(keys);
        const BYTE saved = keys[VK_CONTROL];
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(Window(), WM_KEYDOWN, key, 1);
        keys[VK_CONTROL] = saved;
        SetKeyboardState(keys);
    }
    int LineCount() const { return static_cast<int>(SendMessageW(Window(), EM_GETLINECOUNT, 0, 0)); }
    int FirstVisible() const { return static_cast<int>(SendMessageW(Window(), EM_GETFIRSTVISIBLELINE, 0, 0)); }

    // Rows of the pane's drawing that hold any pixel other than the background.
    int InkedRows() const {
        RECT client{};
        GetClientRect(Window(), &client);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const scrivolt::win32::UniqueScreenDc screen(GetDC(nullptr));
        HDC memory = CreateCompatibleDC(screen.get());
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        SendMessageW(Window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        GdiFlush();
        const COLORREF background = GetSysColor(COLOR_WINDOW);
        const DWORD backgroundPixel = (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
        int rows = 0;
        const auto* pixels = static_cast<const DWORD*>(bits);
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                if ((pixels[y * client.right + x] & 0xFFFFFF) != backgroundPixel) {
                    ++rows;
                    break;
                }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return rows;
    }

private:
    scrivolt::win32::UniqueWindow window_;
    scrivolt::win32::UniqueFont font_;
};

std::string ClipboardText() {
    if (!OpenClipboard(nullptr)) return "(no clipboard)";
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = platform::Utf8FromWide(static_cast<const wchar_t*>(GlobalLock(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(LogPane, HoldsLinesAndAnswersAsAnEditControl) {
    const LogPane pane;
    EXPECT_EQ(TextOf(pane.Window()), "");
    AppendLogLines(pane.Window(), "Декомпиляция...\nDIALOG.MES");
    AppendLogLines(pane.Window(), "\nРазмер: 3");
    EXPECT_EQ(TextOf(pane.Window()), "Декомпиляция...\r\nDIALOG.MES\r\n\r\nРазмер: 3");
    EXPECT_EQ(pane.LineCount(), 4);
}

// Keys that would edit a text field leave the log as it is.
TEST(LogPane, UserCannotEdit) {
    const LogPane pane;
    AppendLogLines(pane.Window(), "one\ntwo");
    SetFocus(pane.Window());
    for (const WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_BACK}, WPARAM{VK_DELETE}, WPARAM{'X'}}) {
        SendMessageW(pane.Window(), WM_KEYDOWN, key, 1);
        SendMessageW(pane.Window(), WM_CHAR, key, 1);
    }
    pane.ControlKey('V');
    EXPECT_EQ(TextOf(pane.Window()), "one\r\ntwo");
}

// A line wider than the pane goes on in the next rows instead of being cut.
TEST(LogPane, LongLineWraps) {
    const LogPane shortLine;
    AppendLogLines(shortLine.Window(), "W");
    shortLine.Settle();
    const int oneRow = shortLine.InkedRows();
    ASSERT_GT(oneRow, 0);

    const LogPane longLine;
    AppendLogLines(longLine.Window(), std::string(300, 'W'));
    longLine.Settle();
    EXPECT_GE(longLine.InkedRows(), 3 * oneRow);
}

// Appending follows the newest line; scrolling back shows the first again.
TEST(LogPane, FollowsAndScrollsBack) {
    const LogPane pane;
    std::string block;
    for (int i = 0; i < 1000; ++i) block += "line " + std::to_string(i) + "\n";
    block += "last";
    AppendLogLines(pane.Window(), block);
    pane.Settle();
    EXPECT_GT(pane.FirstVisible(), 980);
    EXPECT_LE(pane.FirstVisible(), 1000);

    SendMessageW(pane.Window(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(pane.FirstVisible(), 0);
    SendMessageW(pane.Window(), WM_KEYDOWN, VK_END, 1);
    EXPECT_GT(pane.FirstVisible(), 980);
}

// Picked lines go to the clipboard whole, with CR LF; Ctrl+A takes every line.
TEST(LogPane, CopiesPickedLines) {
    const LogPane pane;
    AppendLogLines(pane.Window(), "first\nsecond\nthird\nfourth");
    pane.Settle();
    const int row = 13;  // the 8-point face's rows are 13 pixels high at 96 pixels per inch
    SendMessageW(pane.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 1 + row + row / 2));
    SendMessageW(pane.Window(), WM_LBUTTONUP, 0, MAKELPARAM(10, 1 + row + row / 2));
    SendMessageW(pane.Window(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 1 + 2 * row + row / 2));
    SendMessageW(pane.Window(), WM_LBUTTONUP, 0, MAKELPARAM(10, 1 + 2 * row + row / 2));
    pane.ControlKey('C');
    EXPECT_EQ(ClipboardText(), "second\r\nthird");

    pane.ControlKey('A');
    pane.ControlKey('C');
    EXPECT_EQ(ClipboardText(), "first\r\nsecond\r\nthird\r\nfourth");
}

// Past its limit the pane drops its oldest lines, says so once at the top,
// and keeps the picked lines picked.
TEST(LogPane, DropsOldLinesAndKeepsThePick) {
    const LogPane pane;
    std::string block;
    for (std::size_t i = 0; i < scrivolt::LogLineLimit; ++i) block += "line " + std::to_string(i) + "\n";
    block.pop_back();
    AppendLogLines(pane.Window(), block);
    pane.ControlKey('A');
    AppendLogLines(pane.Window(), "next 1\nnext 2\nnext 3");
    AppendLogLines(pane.Window(), "next 4");
    pane.Settle();
    EXPECT_EQ(pane.LineCount(), static_cast<int>(scrivolt::LogLineLimit + 1));
    const std::string text = TextOf(pane.Window());
    const std::string notice(scrivolt::DroppedLinesNotice);
    EXPECT_EQ(text.rfind(notice + "\r\nline 4\r\n", 0), 0u);
    EXPECT_EQ(text.find(notice, 1), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\nnext 4"));
    pane.ControlKey('C');
    const std::string picked = ClipboardText();
    EXPECT_EQ(picked.rfind("line 4\r\n", 0), 0u);
    EXPECT_TRUE(picked.ends_with("\r\nline 99999")) << picked.substr(picked.size() - 30);
    // The keyboard goes on from the caret where it now lies.
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(pane.Window(), WM_KEYDOWN, VK_DOWN, 1);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    pane.ControlKey('C');
    const std::string extended = ClipboardText();
    EXPECT_TRUE(extended.ends_with("\r\nline 99999\r\nnext 1")) << extended.substr(extended.size() - 30);
}

// Reads the open context menu a moment after it opened, then closes it: how
// many items it has, which are greyed, and for each item the widest run of
// blank columns between its first and its last inked column.
class MenuReader {
public:
    MenuReader() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ScrivoltTestMenuReader";
        RegisterClassExW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetTimer(window_, 1, 300, nullptr);
    }
    ~MenuReader() { DestroyWindow(window_); }
    MenuReader(const MenuReader&) = delete;
    MenuReader& operator=(const MenuReader&) = delete;

    int Items = -1;
    std::vector<bool> Grayed;
    std::vector<int> WidestGaps;
    int AverageCharWidth = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* reader = reinterpret_cast<MenuReader*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message != WM_TIMER || reader == nullptr) return DefWindowProcW(window, message, wParam, lParam);
        KillTimer(window, 1);
        if (HWND popup = FindWindowW(L"#32768", nullptr); popup != nullptr && IsWindowVisible(popup)) reader->Read(popup);
        EndMenu();
        return 0;
    }

    void Read(HWND popup) {
        auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
        Items = GetMenuItemCount(menu);
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        const scrivolt::win32::UniqueScreenDc screen(GetDC(nullptr));
        const scrivolt::win32::UniqueFont font(CreateFontIndirectW(&metrics.lfMenuFont));
        {
            const scrivolt::win32::SelectedObject selected(screen.get(), font.get());
            TEXTMETRICW text{};
            GetTextMetricsW(screen.get(), &text);
            AverageCharWidth = text.tmAveCharWidth;
        }
        for (int i = 0; i < Items; ++i) {
            Grayed.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0);
            RECT item{};
            GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &item);
            WidestGaps.push_back(WidestGap(screen.get(), item));
        }
    }

    // The item's pixels straight from the screen, as the user sees them.
    static int WidestGap(HDC screen, const RECT& item) {
        const int width = item.right - item.left;
        const int height = item.bottom - item.top;
        if (width <= 0 || height <= 0) return -1;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, item.left, item.top, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        // The item's background is its colour at the left edge, middle row.
        const DWORD background = pixels[(height / 2) * width] & 0xFFFFFF;
        std::vector<bool> inked(static_cast<std::size_t>(width), false);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if ((pixels[y * width + x] & 0xFFFFFF) != background) inked[static_cast<std::size_t>(x)] = true;
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        int widest = 0;
        int run = -1;  // no ink seen yet
        for (const bool ink : inked) {
            if (ink) {
                if (run > widest) widest = run;
                run = 0;
            } else if (run >= 0) {
                ++run;
            }
        }
        return widest;
    }

    HWND window_;
};

// The context menu's shortcuts stand clear of their labels, in a column of
// their own: the widest blank run in each item is far wider than the space
// between two words. Copy is greyed until a line is picked.
TEST(LogPane, ContextMenuSetsShortcutsApart) {
    const LogPane pane;
    AppendLogLines(pane.Window(), "one\ntwo");
    pane.Settle();
    SetForegroundWindow(pane.Window());
    POINT at{20, 20};
    ClientToScreen(pane.Window(), &at);
    MenuReader reader;
    SendMessageW(pane.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane.Window()), MAKELPARAM(at.x, at.y));
    ASSERT_EQ(reader.Items, 2);
    EXPECT_EQ(reader.Grayed, (std::vector<bool>{true, false}));
    ASSERT_GT(reader.AverageCharWidth, 0);
    for (const int gap : reader.WidestGaps) EXPECT_GE(gap, 3 * reader.AverageCharWidth) << "average character " << reader.AverageCharWidth;
}

}  // namespace
