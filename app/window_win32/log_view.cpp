/*
 * Keeps one state object behind each log window and turns window messages into changes of that
 * state. Appending only stores lines and arms a timer; measuring, scroll bar and painting wait for
 * the timer, so a flood of lines costs few redraws. Scrolling counts in whole log lines, while
 * heights in pixels come from measuring the wrapped text with the pane's font. Mouse and keyboard
 * input goes to the pick, which answers with a step that is then carried out here. The free
 * functions at the end reach the state through the window handle, so they need a window of this
 * class.
 */
#include "app/window_win32/log_view.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <windowsx.h>

#include "app/window_controller/log_layout.h"
#include "app/window_controller/log_lines.h"
#include "app/window_controller/log_pick.h"
#include "app/window_win32/form_class.h"
#include "app/window_win32/log_menu.h"
#include "app/window_win32/win32_handles.h"
#include "platform/windows/utf8_text.h"

namespace scrivolt::win32 {

namespace {

using platform::WideFromUtf8;

// Room between the frame and the text, as an edit control leaves it.
constexpr int SideMargin = 2;
constexpr int TopMargin = 1;
// While lines pour in, the pane is redrawn at most this often; drawing it at
// every pump would cost more than everything else the batch does.
constexpr UINT RepaintIntervalMs = 40;
constexpr UINT_PTR RepaintTimer = 1;
// Measuring and painting share these flags: were they to differ, lines would wrap at other places
// than their measured heights allow for. DT_NOPREFIX keeps an ampersand in a log line as it is.
constexpr UINT TextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;

// The keyboard's virtual keys as the pick knows them.
LogKey KeyOf(WPARAM key) {
    // Letter keys arrive as capital codes whatever Shift does, so 'A' and 'C' cover both cases.
    switch (key) {
    case VK_UP: return LogKey::Up;
    case VK_DOWN: return LogKey::Down;
    case VK_PRIOR: return LogKey::PageUp;
    case VK_NEXT: return LogKey::PageDown;
    case VK_HOME: return LogKey::Home;
    case VK_END: return LogKey::End;
    case VK_RETURN: return LogKey::Enter;
    case 'A': return LogKey::A;
    case 'C': return LogKey::C;
    case VK_INSERT: return LogKey::Insert;
    default: return LogKey::Other;
    }
}

// State of one pane. While following_ is set, top_ is only a copy of the last page's first line,
// renewed by SyncScrollBar; otherwise top_ itself decides what is drawn.
class LogPaneState {
public:
    explicit LogPaneState(HWND window) : window_(window) {}

    // Stores the lines without measuring them. If old lines were dropped, indexes held from before
    // no longer fit, so the pick and top_ are moved by the same shift. Following is switched on
    // again even if the user had scrolled up.
    void Append(std::string_view lines) {
        const LineShift shift = lines_.Append(lines);
        pick_.Follow(shift);
        if (shift.Dropped != 0) top_ = shift.Moved(top_);
        following_ = true;
        ScheduleRepaint();
    }
    bool RepaintPending() const { return timerSet_; }
    std::string LineText(std::size_t index) const {
        return index < lines_.Count() ? std::string(lines_.Line(index)) : std::string();
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void ScheduleRepaint() {
        // A running timer is left alone: restarting it at each append would put the redraw off for
        // as long as lines keep coming.
        if (timerSet_) return;
        // Unsigned subtraction stays right when the tick count wraps to zero. With the last redraw
        // 15 ms ago the timer is set to 25 ms; after 40 ms or more it is set to 0, which Windows
        // raises to its shortest interval.
        const DWORD since = GetTickCount() - lastRepaint_;
        SetTimer(window_, RepaintTimer, since >= RepaintIntervalMs ? 0 : RepaintIntervalMs - since, nullptr);
        timerSet_ = true;
    }
    // Brings the window up to date with the lines, font and size. The timer is killed because a
    // Win32 timer repeats until stopped.
    void Refresh() {
        if (timerSet_) KillTimer(window_, RepaintTimer);
        timerSet_ = false;
        lastRepaint_ = GetTickCount();
        SyncScrollBar();
        InvalidateRect(window_, nullptr, TRUE);
    }

    RECT TextArea() const {
        RECT client{};
        GetClientRect(window_, &client);
        return client;
    }
    LogPane Pane() const { return {static_cast<int>(TextArea().bottom), TopMargin}; }

    // Height in pixels of one line wrapped at the pane's width; the font must already be selected
    // into `dc`. The width matches the box in Paint: a client area 300 wide leaves 296. The result
    // is at least 1, even if the drawing call fails and returns 0.
    int LineHeight(HDC dc, std::size_t index) const {
        const std::wstring text = WideFromUtf8(lines_.Line(index));
        RECT box{0, 0, std::max(1, static_cast<int>(TextArea().right) - 2 * SideMargin), 0};
        // An empty line still takes a row.
        return std::max(DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &box, TextFormat | DT_CALCRECT), 1);
    }
    // Lends a DC with the pane's font to `action`, for measuring outside a paint. The guards are
    // destroyed in reverse order, so the old font is back before the DC is released; `action` must
    // not keep the DC.
    template <typename Action>
    auto WithMeasuringDc(Action action) const {
        const UniqueScreenDc dc(GetDC(window_));
        const SelectedObject font(dc.get(), font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
        return action(dc.get());
    }
    std::vector<PlacedLine> PlaceVisibleLines() const {
        return WithMeasuringDc([this](HDC dc) {
            return PlaceLogLines(lines_.Count(), following_, top_, Pane(),
                                 [this, dc](std::size_t index) { return LineHeight(dc, index); });
        });
    }
    // Asks the placement rather than top_, which may lag behind while following with a redraw
    // still pending.
    std::size_t FirstVisibleLine() const {
        const std::vector<PlacedLine> placed = PlaceVisibleLines();
        return placed.empty() ? 0 : placed.front().Index;
    }

    void SyncScrollBar() {
        page_ = WithMeasuringDc([this](HDC dc) {
            return FindLastPage(lines_.Count(), Pane(), [this, dc](std::size_t index) { return LineHeight(dc, index); });
        });
        if (following_) top_ = page_.FirstLine;
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // Always shown, as the pane's scroll bar is on the form's design.
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        info.nMin = 0;
        const std::size_t maximum = std::min<std::size_t>(page_.FirstLine + page_.LineCount, INT_MAX);
        // An empty log is taken apart first, since 0 - 1 would wrap round in an unsigned type.
        info.nMax = maximum == 0 ? 0 : static_cast<int>(maximum - 1);
        info.nPage = static_cast<UINT>(std::max<std::size_t>(1, page_.LineCount));
        info.nPos = static_cast<int>(std::min<std::size_t>(top_, INT_MAX));
        SetScrollInfo(window_, SB_VERT, &info, TRUE);
    }
    // Takes a signed line so that callers may overshoot: one line up from 0 comes as -1 and is
    // clamped to 0, and anything past the last page stops at its first line.
    void ScrollTo(std::ptrdiff_t line) {
        // Lines may have come since the last redraw: the last page first.
        SyncScrollBar();
        const auto last = static_cast<std::ptrdiff_t>(page_.FirstLine);
        top_ = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(line, 0, last));
        // Reaching the last page resumes following. This has to be settled before the next sync,
        // which would otherwise put top_ back to the last page and undo the scroll.
        following_ = top_ == page_.FirstLine;
        SyncScrollBar();
        InvalidateRect(window_, nullptr, TRUE);
    }
    LogSight Sight() const { return {lines_.Count(), FirstVisibleLine(), std::max<std::size_t>(1, page_.LineCount)}; }
    // Redraws, scrolls, copies and opens as the pick's step says.
    void Apply(const PickStep& step) {
        // The cap keeps a huge index from turning negative in the signed type. Activation comes
        // last in this method because it runs the parent's handler before returning.
        if (step.ScrollTo) ScrollTo(static_cast<std::ptrdiff_t>(std::min<std::size_t>(*step.ScrollTo, PTRDIFF_MAX)));
        if (step.Redraw) InvalidateRect(window_, nullptr, TRUE);
        if (step.Copy) Copy();
        if (step.Activated) Activate(*step.Activated);
    }
    // With nothing picked the clipboard keeps its content. The text is made ready before the
    // clipboard is opened, as other programs cannot open it meanwhile.
    void Copy() const {
        const std::optional<std::string> picked = pick_.Copied(lines_, "\r\n");
        if (!picked) return;
        const std::wstring text = WideFromUtf8(*picked);
        if (!OpenClipboard(window_)) return;
        EmptyClipboard();
        // Room for the terminating zero is included, which CF_UNICODETEXT requires: two characters
        // take 6 bytes. Clipboard memory must be allocated as movable.
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            std::memcpy(GlobalLock(memory), text.c_str(), bytes);
            GlobalUnlock(memory);
            // The clipboard owns the memory once it has taken it.
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        }
        CloseClipboard();
    }

    // Draws the pane on `dc`: on the screen at WM_PAINT, or wherever
    // WM_PRINTCLIENT asks, as when the window is printed or captured.
    void Paint(HDC dc, const RECT& clip) const {
        const SelectedObject font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
        const RECT area = TextArea();
        // The erase message draws nothing, so the background has to be filled here before any
        // text.
        FillRect(dc, &clip, GetSysColorBrush(COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        const bool focused = GetFocus() == window_;
        for (const PlacedLine& line : PlaceLogLinesWith(dc)) {
            RECT row{0, line.Top, area.right, line.Top + line.Height};
            const bool selected = pick_.Contains(line.Index);
            // The highlight spans the full width, margins included. Without focus it turns to the
            // button colour and the text keeps its normal one.
            if (selected) FillRect(dc, &row, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            const std::wstring text = WideFromUtf8(lines_.Line(line.Index));
            RECT box{SideMargin, line.Top, area.right - SideMargin, line.Top + line.Height};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, TextFormat);
            // The focus rectangle is drawn by XOR, so it must come once, after the fill and the
            // text; a second drawing over it would erase it.
            if (focused && pick_.CaretOn(line.Index)) DrawFocusRect(dc, &row);
        }
    }
    // Measures on the DC being painted, unlike PlaceVisibleLines, so heights fit that device. The
    // caller must have selected the font.
    std::vector<PlacedLine> PlaceLogLinesWith(HDC dc) const {
        return PlaceLogLines(lines_.Count(), following_, top_, Pane(),
                             [this, dc](std::size_t index) { return LineHeight(dc, index); });
    }

    // Counts UTF-16 units without the terminating zero, joining and converting the whole log just
    // as CopyText does, so that a buffer sized from it fits.
    std::size_t TextLength() const {
        return lines_.Empty() ? 0 : WideFromUtf8(lines_.Text("\r\n")).size();
    }
    // `capacity` counts the terminating zero: with 4, a text of six units is cut to three plus the
    // zero, and 3 is returned.
    LRESULT CopyText(WPARAM capacity, LPARAM buffer) const {
        if (capacity == 0 || buffer == 0) return 0;
        const std::wstring text = WideFromUtf8(lines_.Text("\r\n"));
        const std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
        auto* target = reinterpret_cast<wchar_t*>(buffer);
        std::memcpy(target, text.data(), count * sizeof(wchar_t));
        target[count] = L'\0';
        return static_cast<LRESULT>(count);
    }

    void ShowMenu(LPARAM at) {
        // The position is in screen coordinates, and the signed macros keep it right on a monitor
        // left of or above the main one.
        POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        // From the keyboard (Shift+F10 or the menu key) the menu opens at the pane's corner.
        if (at == -1) {
            point = {SideMargin, TopMargin};
            ClientToScreen(window_, &point);
        }
        const bool any = !lines_.Empty();
        const LogMenuCommand command = ShowLogMenu(window_, point, pick_.CanCopy(lines_.Count()), any);
        if (command == LogMenuCommand::Copy) Copy();
        if (command == LogMenuCommand::SelectAll) Apply(pick_.SelectAll(lines_.Count()));
    }

    // Sent, not posted: the parent has finished with the line when this returns.
    void Activate(std::size_t line) const {
        SendMessageW(GetParent(window_), LogLineActivatedMessage, static_cast<WPARAM>(line), 0);
    }

    // Only the height matters, as whole lines are picked. During a captured drag it can be
    // negative, above the pane.
    std::size_t LineAtPoint(LPARAM at) const { return LineAtHeight(PlaceVisibleLines(), GET_Y_LPARAM(at)); }

    HWND window_;
    // Not owned: whoever sent WM_SETFONT must keep the font alive while the pane uses it. Null
    // stands for the default GUI font.
    HFONT font_ = nullptr;
    LogLines lines_;
    LogPick pick_;
    // As measured by the latest SyncScrollBar, so it may be behind the lines until the pending
    // redraw.
    LastPage page_;
    std::size_t top_ = 0;     // the first line drawn when not following
    bool following_ = true;   // the newest line stays at the bottom
    bool timerSet_ = false;
    DWORD lastRepaint_ = 0;
    // Wheel movement short of a full notch, kept for the next message.
    int wheelRemainder_ = 0;
};

LRESULT LogPaneState::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        Refresh();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(TextLength());
    case WM_GETTEXT:
        return CopyText(wParam, lParam);
    case EM_GETLINECOUNT:
        // An empty edit control also reports one line.
        return static_cast<LRESULT>(std::max<std::size_t>(1, lines_.Count()));
    case EM_GETFIRSTVISIBLELINE:
        return static_cast<LRESULT>(FirstVisibleLine());
    case WM_GETDLGCODE: {
        // Arrows and the page keys scroll the pane, Enter opens the picked
        // line; Tab and Escape stay the form's.
        const auto* pending = reinterpret_cast<const MSG*>(lParam);
        // The pointer is null when the dialog code asks in general, not about a particular key.
        // Enter has to be claimed here, or it would go to the form's default button.
        if (pending != nullptr && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN)
            return DLGC_WANTARROWS | DLGC_WANTMESSAGE;
        return DLGC_WANTARROWS;
    }
    // A new width wraps the lines differently, so the last page has to be measured again, not just
    // repainted.
    case WM_SIZE:
        Refresh();
        return 0;
    case WM_TIMER:
        if (wParam == RepaintTimer) Refresh();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint fills the background itself
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window_, &paint);
        Paint(dc, paint.rcPaint);
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam), TextArea());
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The highlight's colour and the focus rectangle both depend on the focus.
        InvalidateRect(window_, nullptr, TRUE);
        return 0;
    case WM_VSCROLL: {
        const auto page = static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, page_.LineCount));
        const auto top = static_cast<std::ptrdiff_t>(top_);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(top - 1); break;
        case SB_LINEDOWN: ScrollTo(top + 1); break;
        case SB_PAGEUP: ScrollTo(top - page); break;
        case SB_PAGEDOWN: ScrollTo(top + page); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(static_cast<std::ptrdiff_t>(page_.FirstLine)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 32-bit place: the message's own field holds only 16 bits.
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(window_, SB_VERT, &info);
            ScrollTo(info.nTrackPos);
            break;
        }
        default: break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        UINT linesPerNotch = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &linesPerNotch, 0);
        // Fine wheels send parts of a notch. Three deltas of 50 add up to 150: one notch of 120 is
        // scrolled and 30 stays. Division rounds toward zero, so the other direction works alike.
        wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = wheelRemainder_ / WHEEL_DELTA;
        wheelRemainder_ -= notches * WHEEL_DELTA;
        // The system setting may ask for a page per notch instead of a number of lines.
        if (linesPerNotch == WHEEL_PAGESCROLL) linesPerNotch = static_cast<UINT>(std::max<std::size_t>(1, page_.LineCount));
        ScrollTo(static_cast<std::ptrdiff_t>(top_) - static_cast<std::ptrdiff_t>(notches) * linesPerNotch);
        return 0;
    }
    case WM_KEYDOWN: {
        const LogKeyModifiers modifiers{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
        Apply(pick_.Key(KeyOf(wParam), modifiers, Sight()));
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // Windows does not focus a clicked child window by itself, and the keys would otherwise go
        // elsewhere.
        SetFocus(window_);
        const PickStep step = pick_.Press(LineAtPoint(lParam), (wParam & MK_SHIFT) != 0, lines_.Count());
        // The drag that may follow goes on outside the pane.
        if (step.Taken) SetCapture(window_);
        Apply(step);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        Apply(pick_.DoubleClick(LineAtPoint(lParam), lines_.Count()));
        return 0;
    case WM_MOUSEMOVE:
        // Without the capture the button was not pressed on a line the pick took, so plain mouse
        // movement changes nothing.
        if (GetCapture() == window_) Apply(pick_.Drag(LineAtPoint(lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == window_) ReleaseCapture();
        return 0;
    case WM_CONTEXTMENU:
        ShowMenu(lParam);
        return 0;
    case WM_MEASUREITEM:
        // The menu's messages come to the pane as the menu's owner; an item not recognised goes on
        // to the default handling.
        if (MeasureLogMenuItem(window_, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
        break;
    case WM_DRAWITEM:
        if (DrawLogMenuItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
        break;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LogPaneState* StateOf(HWND window) {
    return reinterpret_cast<LogPaneState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The state lives from WM_NCCREATE to WM_NCDESTROY. Some messages, such as WM_GETMINMAXINFO, can
// arrive before it exists and get the default handling. On destruction the pointer is cleared
// before the state is deleted, so later messages find null rather than freed memory.
LRESULT CALLBACK LogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new LogPaneState(window)));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LogPaneState* state = StateOf(window);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete state;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return state->Handle(message, wParam, lParam);
}

}  // namespace

void RegisterLogClass(HINSTANCE instance) {
    WNDCLASSEXW logClass{};
    logClass.cbSize = sizeof logClass;
    // Without this style a second quick click would arrive as another plain press and
    // WM_LBUTTONDBLCLK would never come.
    logClass.style = CS_DBLCLKS;
    logClass.lpfnWndProc = LogProcedure;
    logClass.hInstance = instance;
    logClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    logClass.lpszClassName = LogClassName;
    RegisterClassOnce(logClass);
}

// Changes the state directly, with no message and no lock, so it belongs on the thread that runs
// the pane's window.
void AppendLogLines(HWND log, std::string_view lines) {
    if (LogPaneState* state = StateOf(log)) state->Append(lines);
}

std::string LogLineText(HWND log, std::size_t index) {
    const LogPaneState* state = StateOf(log);
    return state != nullptr ? state->LineText(index) : std::string();
}

// Stays true until the timer's message is dispatched, so a caller that waits for the redraw must
// keep pumping messages.
bool LogRepaintPending(HWND log) {
    const LogPaneState* state = StateOf(log);
    return state != nullptr && state->RepaintPending();
}

}  // namespace scrivolt::win32
