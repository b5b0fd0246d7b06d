/*
 * Builds the form and its controls from the design table, turns window messages into calls on
 * controller_, and carries out what the controller asks of the view. A message arrives at
 * WindowProcedure, which finds the object through GWLP_USERDATA and hands it to HandleMessage;
 * while that slot is zero, DefWindowProcW answers instead. Click handlers run on the window's
 * thread, so ProcessMessages pumps the queue from inside a running batch and keeps a WM_QUIT it
 * meets in terminated_ and exitCode_. Layout goes through dpi_, and lastFocus_ names the control
 * that gets the focus back on activation.
 */
#include "app/window_win32/form_main.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include <commctrl.h>
#include <shellapi.h>

#include "app/window_controller/app_identity.h"
#include "app/window_win32/form_class.h"
#include "app/window_win32/form_layout.h"
#include "app/window_win32/log_view.h"
#include "platform/windows/folder_dialog.h"
#include "platform/windows/utf8_text.h"

namespace scrivolt {

namespace {

using platform::WideFromUtf8;

// A sizing border with the system menu, the minimise and the maximise box.
constexpr DWORD FormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD FormExStyle = 0;
// No BS_DEFPUSHBUTTON anywhere: the form has no default button.
constexpr DWORD ButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// BS_AUTOCHECKBOX flips its own mark on a click, so the form only reads the state when it is asked
// for.
constexpr DWORD CheckBoxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD LogStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL;

// Call it directly after the failed function: anything in between may overwrite the thread's last
// error.
[[noreturn]] void ThrowLastError(const char* call) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), call);
}

HINSTANCE ThisModule() { return GetModuleHandleW(nullptr); }

// Falls back to 96 when there is no screen DC or it reports 0, so Scale never multiplies by zero.
int SystemDpi() {
    const win32::UniqueScreenDc screen(GetDC(nullptr));
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : win32::DesignDpi;
}

// The negative height asks for the height of the characters, not of the line cell. Points become
// pixels at 72 to the inch: 8 points at 96 DPI give 10.67, rounded to -11, and at 144 DPI exactly
// -16.
win32::UniqueFont MakeFormFont(int dpi) {
    // CreateFontW needs a terminated string, which a string_view does not promise.
    const std::wstring face(win32::FontFace);
    return win32::UniqueFont(CreateFontW(-MulDiv(win32::FontPointSize, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                         FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

// Without LR_SHARED the loaded icon belongs to the caller, hence the owning handle.
win32::UniqueIcon LoadProgramIcon(int widthMetric, int heightMetric) {
    return win32::UniqueIcon(static_cast<HICON>(LoadImageW(ThisModule(), win32::IconResourceName, IMAGE_ICON,
                                                           GetSystemMetrics(widthMetric),
                                                           GetSystemMetrics(heightMetric), 0)));
}

// The frame around the designed client area at `dpi`: the window's first
// and smallest size.
SIZE DesignedFrame(int dpi) {
    // MulDiv rounds to the nearest pixel: at 144 DPI the 401 by 257 client area becomes 602 by
    // 386.
    RECT frame{0, 0, MulDiv(win32::ClientWidth, dpi, win32::DesignDpi),
               MulDiv(win32::ClientHeight, dpi, win32::DesignDpi)};
    // The call moves the left and top edges below zero to make room for the frame, so the size is
    // the difference of the edges. The styles must be those given to CreateWindowExW, or the
    // client area comes out wrong.
    AdjustWindowRectEx(&frame, FormStyle, FALSE, FormExStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Both classes are registered first: the form's for the call below, the log's for MakeControl
// later. FormStyle has no WS_VISIBLE, so the window stays hidden until ShowCentred or ShowAt.
win32::UniqueWindow MakeFormWindow(int dpi, WNDPROC procedure) {
    win32::RegisterFormClass(ThisModule(), procedure);
    win32::RegisterLogClass(ThisModule());
    const SIZE frame = DesignedFrame(dpi);
    const std::wstring caption = WideFromUtf8(WindowCaption);
    HWND window = CreateWindowExW(FormExStyle, win32::FormClassName, caption.c_str(), FormStyle, CW_USEDEFAULT,
                                  CW_USEDEFAULT, frame.cx, frame.cy, nullptr, nullptr,
                                  ThisModule(), nullptr);
    if (window == nullptr) ThrowLastError("CreateWindowExW");
    return win32::UniqueWindow(window);
}

// The id must stand in win32::Controls, because the search result is dereferenced as it is.
const win32::ControlDesign& DesignOf(int id) {
    return *std::find_if(std::begin(win32::Controls), std::end(win32::Controls),
                         [id](const win32::ControlDesign& design) { return design.Id == id; });
}

// GetKeyState sets the top bit of a held key, which makes the value negative. It gives the state
// as of the message being handled, not of this instant.
bool ModifierHeld() {
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

// The form's widths were made for a narrow face; the check box's caption is
// the one that a wider standard face can overrun. It then takes the room it
// needs, as far as the next control.
void FitCheckBoxCaption(HWND box, HWND form, int nextControlLeft) {
    RECT place{};
    GetWindowRect(box, &place);
    // A RECT is laid out as two POINTs, so both corners go from screen to form coordinates in one
    // call.
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&place), 2);
    SIZE ideal{};
    // The zeroed size asks for the ideal width and height together. If the button cannot answer,
    // the box keeps its present size.
    if (!SendMessageW(box, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal))) return;
    const int width = place.right - place.left;
    // Never narrower than now and never over the next control. At 96 DPI the box starts at 184 and
    // the close button at 320, so the width stays within 121 to 136: an ideal 130 is taken as it
    // is, 150 becomes 136.
    const int fitted = std::clamp(static_cast<int>(ideal.cx), width, nextControlLeft - static_cast<int>(place.left));
    SetWindowPos(box, nullptr, 0, 0, fitted, place.bottom - place.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Members are initialised in the order the header declares them, and that order carries weight:
// the window needs dpi_, MakeControl needs window_, font_ and dpi_, and the controls are created
// in tab order. controller_ comes last, since it is handed this object as its view.
TFormMain::TFormMain(BatchFunctions batches, std::filesystem::path workDir, std::filesystem::path userSettingsFolder)
    : dpi_(SystemDpi()),
      font_(MakeFormFont(dpi_)),
      bigIcon_(LoadProgramIcon(SM_CXICON, SM_CYICON)),
      smallIcon_(LoadProgramIcon(SM_CXSMICON, SM_CYSMICON)),
      window_(MakeFormWindow(dpi_, WindowProcedure)),
      ButtonClose(MakeControl(win32::IdButtonClose)),
      ButtonDEC(MakeControl(win32::IdButtonDEC)),
      ButtonCOMP(MakeControl(win32::IdButtonCOMP)),
      ASCII_ANSI(MakeControl(win32::IdAsciiAnsi)),
      ButtonFolder(MakeControl(win32::IdButtonFolder)),
      ButtonCHECK(MakeControl(win32::IdButtonCHECK)),
      ButtonFIX(MakeControl(win32::IdButtonFIX)),
      LOG(MakeControl(win32::IdLog)),
      lastFocus_(ButtonClose),
      askForFolder_([this](const std::filesystem::path& start) {
          return platform::PickFolder(window_.get(), start, WideFromUtf8("Папка перевода"));
      }),
      controller_(*this, std::move(batches), std::move(workDir), std::move(userSettingsFolder)) {
    // WM_SETICON does not pass ownership. The icon members are declared before window_, so they
    // are destroyed after it.
    SendMessageW(window_.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    SendMessageW(window_.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    // Only a check with something to mend enables it.
    EnableWindow(ButtonFIX, FALSE);
    // The close button is the next control to the right of the check box.
    FitCheckBoxCaption(ASCII_ANSI, window_.get(), Scale(DesignOf(win32::IdButtonClose).Where.Left));
    // The window procedure reaches the form only once it is whole.
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // A folder dropped from Explorer opens as the working folder.
    DragAcceptFiles(window_.get(), TRUE);
    // Comes last because the controller may call back into the view, which needs the controls in
    // place.
    controller_.FormCreate();
}

// Cuts the link first, so that messages sent while the window is torn down do not reach a
// half-destroyed form. window_ is already empty if WM_NCDESTROY has released it. The members then
// go in reverse order, controller_ before the window and the window before its font and icons.
TFormMain::~TFormMain() {
    if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

// For a child window the menu argument of CreateWindowExW carries the control's identifier. It
// comes back in the low word of WM_COMMAND and lets ChangeDpi find the control with GetDlgItem.
HWND TFormMain::MakeControl(int id) {
    const win32::ControlDesign& design = DesignOf(id);
    const wchar_t* controlClass = design.Kind == win32::ControlKind::Log ? win32::LogClassName : WC_BUTTONW;
    const DWORD style = design.Kind == win32::ControlKind::PushButton ? ButtonStyle
                        : design.Kind == win32::ControlKind::CheckBox ? CheckBoxStyle
                                                                     : LogStyle;
    const DWORD exStyle = design.Kind == win32::ControlKind::Log ? WS_EX_CLIENTEDGE : 0;
    const std::wstring caption = WideFromUtf8(design.Caption);
    HWND control = CreateWindowExW(exStyle, controlClass, caption.c_str(), style, Scale(design.Where.Left),
                                   Scale(design.Where.Top), Scale(design.Where.Width), Scale(design.Where.Height),
                                   window_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(),
                                   nullptr);
    if (control == nullptr) ThrowLastError("CreateWindowExW");
    // The control only borrows the font, so font_ has to outlive its use there.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return control;
}

void TFormMain::SetEditorCommand(std::string command) { controller_.SetEditorCommand(std::move(command)); }

// Rounds to the nearest pixel: a width of 75 at 120 DPI is 93.75 and becomes 94.
int TFormMain::Scale(int pixels) const { return MulDiv(pixels, dpi_, win32::DesignDpi); }

void TFormMain::PlaceLog(int clientWidth, int clientHeight) {
    // Only the log grows: every other control keeps its designed place.
    const win32::Place& design = DesignOf(win32::IdLog).Where;
    const int left = Scale(design.Left);
    const int top = Scale(design.Top);
    // With the designed client area at 96 DPI this gives 401 - 8 - 8 = 385 by 257 - 72 - 8 = 177,
    // the size in the table. The lower bound of 0 keeps a very small client area from producing a
    // negative size.
    SetWindowPos(LOG, nullptr, left, top, std::max(0, clientWidth - left - Scale(win32::LogMargin)),
                 std::max(0, clientHeight - top - Scale(win32::LogMargin)), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormMain::ChangeDpi(int dpi, const RECT& suggested) {
    // Set before anything else: Scale and MakeFormFont read it, and so does the WM_GETMINMAXINFO
    // that resizing the window brings on.
    dpi_ = dpi;
    win32::UniqueFont font = MakeFormFont(dpi_);
    for (const win32::ControlDesign& design : win32::Controls) {
        HWND control = GetDlgItem(window_.get(), design.Id);
        if (control == nullptr) continue;
        SetWindowPos(control, nullptr, Scale(design.Where.Left), Scale(design.Where.Top), Scale(design.Where.Width),
                     Scale(design.Where.Height), SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    // The old face goes only once no control uses it.
    font_ = std::move(font);
    // The loop has put the box back to its designed width, so the fit starts afresh with the new
    // font.
    FitCheckBoxCaption(ASCII_ANSI, window_.get(), Scale(DesignOf(win32::IdButtonClose).Where.Left));
    // WM_SIZE places the log when the size changes; a new DPI may keep the size.
    SetWindowPos(window_.get(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window_.get(), &client);
    PlaceLog(client.right, client.bottom);
}

void TFormMain::ShowCentred() {
    RECT frame{};
    GetWindowRect(window_.get(), &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Takes the monitor the window already lies on; the primary one serves only if it lies on
    // none.
    GetMonitorInfoW(MonitorFromWindow(window_.get(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // The area's own origin is added because a monitor need not start at 0: for a work area from
    // 1920 to 3840 and a window 420 wide, the left edge is 1920 + (1920 - 420) / 2 = 2670.
    SetWindowPos(window_.get(), nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window_.get(), SW_SHOWNORMAL);
    SetForegroundWindow(window_.get());
    SetFocus(lastFocus_);
}

// Where to show it is the controller's choice; the view offers it ShowAt and ShowCentred.
void TFormMain::ShowRemembered() { controller_.ShowWindow(); }

void TFormMain::SetFolderAsker(FolderAsker asker) { askForFolder_ = std::move(asker); }

void TFormMain::DispatchQueuedMessage(MSG& message) {
    // A message the dialog handling took has already been dispatched where needed, so sending it
    // on would deliver it twice.
    if (TranslateDialogMessage(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool TFormMain::TranslateDialogMessage(MSG& message) {
    HWND form = window_.get();
    // Messages for other windows of the thread, or for none, go the ordinary way, as does
    // everything once the form's window is gone.
    if (form == nullptr || (message.hwnd != form && !IsChild(form, message.hwnd))) return false;
    // Tested before IsDialogMessageW, which first asks the focused control whether it wants the
    // key for itself.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        // Escape is the cancel key wherever the focus is.
        SendMessageW(form, WM_COMMAND, IDCANCEL, 0);
        return true;
    }
    return IsDialogMessageW(form, &message) != FALSE;
}

LRESULT CALLBACK TFormMain::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TFormMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // True for the messages sent during CreateWindowExW and until the constructor stores the
    // pointer, and again after it has been cleared.
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT TFormMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Kept in a local because WM_NCDESTROY empties window_, while DefWindowProcW at the end still
    // needs the handle.
    HWND form = window_.get();
    switch (message) {
    case WM_COMMAND:
        HandleCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    // Not passed on: the default handling would destroy the window even under a running batch.
    case WM_CLOSE:
        HandleClose();
        return 0;
    case win32::LogLineActivatedMessage:
        controller_.LogLineActivated(win32::LogLineText(LOG, static_cast<std::size_t>(wParam)));
        return 0;
    case WM_DROPFILES:
        HandleDrop(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_GETMINMAXINFO: {
        // The designed frame at the present DPI is the lower limit, so the controls with fixed
        // places always fit. The other limits stay as Windows filled them in.
        const SIZE smallest = DesignedFrame(dpi_);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {smallest.cx, smallest.cy};
        return 0;
    }
    case WM_SIZE:
        // A minimised window reports a client area of 0 by 0, which would collapse the log.
        if (wParam != SIZE_MINIMIZED) PlaceLog(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DPICHANGED:
        ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ACTIVATE:
        // Like a dialog, the form keeps its focused control across activations.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(form, focus)) lastFocus_ = focus;
        } else {
            // A batch may have disabled the remembered control, such as ButtonDEC, and a disabled
            // control takes no keyboard input.
            SetFocus(IsWindowEnabled(lastFocus_) ? lastFocus_ : ButtonClose);
        }
        return 0;
    // The last message the window gets. The handle is released, not reset, since the window is
    // already being destroyed; from here on Handle() returns null.
    case WM_NCDESTROY:
        SetWindowLongPtrW(form, GWLP_USERDATA, 0);
        static_cast<void>(window_.release());
        break;
    default:
        break;
    }
    return DefWindowProcW(form, message, wParam, lParam);
}

void TFormMain::HandleCommand(int id, HWND control) {
    // Checked before the control handle, because Escape sends this command with none.
    if (id == IDCANCEL) {
        // Escape alone is a click on ButtonClose.
        if (!ModifierHeld()) controller_.ButtonCloseClick();
        return;
    }
    // A click sent to a disabled button, as by BM_CLICK, is no click.
    if (control == nullptr || !IsWindowEnabled(control)) return;
    switch (id) {
    case win32::IdButtonClose:
        controller_.ButtonCloseClick();
        break;
    case win32::IdButtonDEC:
        controller_.ButtonDECClick();
        break;
    case win32::IdButtonCOMP:
        controller_.ButtonCOMPClick();
        break;
    case win32::IdButtonCHECK:
        controller_.ButtonCHECKClick();
        break;
    case win32::IdButtonFIX:
        controller_.ButtonFIXClick();
        break;
    case win32::IdButtonFolder:
        controller_.ButtonFolderClick();
        break;
    // The check box lands here too: its state is read later through AnsiShiftChecked.
    default:
        break;
    }
}

void TFormMain::HandleClose() {
    // Called while the window still exists, so the controller can still query the view.
    controller_.FormClose();
    // Closing the main window always ends the program. A running batch still
    // holds the window: it is hidden, the batch finishes the file in hand and
    // its end line, and the loop ends when the click handler has returned.
    if (controller_.Running()) {
        ShowWindow(window_.get(), SW_HIDE);
        PostQuitMessage(0);
        return;
    }
    // WM_NCDESTROY is handled inside this call, so window_ is empty when it returns.
    DestroyWindow(window_.get());
    PostQuitMessage(0);
}

// One folder is taken: the first thing dropped.
void TFormMain::HandleDrop(HDROP drop) {
    std::wstring name;
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length > 0) {
        // The reported length leaves out the terminator, which the second call writes too. For a
        // path of 6 characters the buffer gets 7, and the count returned cuts it back to 6.
        name.resize(length + 1);
        name.resize(DragQueryFileW(drop, 0, name.data(), length + 1));
    }
    // Frees the drop's memory; the name has been copied by now. A failed query leaves the name
    // empty, and the controller is not called.
    DragFinish(drop);
    if (!name.empty()) controller_.FolderDropped(std::filesystem::path(name));
}

void TFormMain::AppendLogLines(std::string_view lines) { win32::AppendLogLines(LOG, lines); }

// Empties the queue without waiting. Handlers run from here while a batch is still on the stack,
// so a click can arrive in the middle of one.
void TFormMain::ProcessMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE takes the WM_QUIT out of the queue, so the outer message loop will not see it;
        // the two members carry the news and the exit code instead.
        if (message.message == WM_QUIT) {
            terminated_ = true;
            exitCode_ = static_cast<int>(message.wParam);
            continue;
        }
        DispatchQueuedMessage(message);
    }
}

bool TFormMain::AnsiShiftChecked() const { return SendMessageW(ASCII_ANSI, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TFormMain::SetAnsiShiftChecked(bool checked) {
    SendMessageW(ASCII_ANSI, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ButtonClose is left out, so a running batch can still be cancelled, and ButtonFIX has its own
// switch in SetFixEnabled.
void TFormMain::SetStartControlsEnabled(bool enabled) {
    EnableWindow(ButtonDEC, enabled);
    EnableWindow(ButtonCOMP, enabled);
    EnableWindow(ButtonCHECK, enabled);
    EnableWindow(ASCII_ANSI, enabled);
    EnableWindow(ButtonFolder, enabled);
}

void TFormMain::SetFixEnabled(bool enabled) { EnableWindow(ButtonFIX, enabled); }

void TFormMain::SetCloseCaption(std::string_view caption) {
    SetWindowTextW(ButtonClose, WideFromUtf8(caption).c_str());
}

void TFormMain::FocusCloseButton() {
    // Remembered as well, so that a form that is hidden or inactive now gives this button the
    // focus when it is shown or activated.
    lastFocus_ = ButtonClose;
    SetFocus(ButtonClose);
}

// Takes the same way as the user's close. SendMessageW returns only after HandleClose has run, so
// the window may be gone by then.
void TFormMain::CloseWindow() { SendMessageW(window_.get(), WM_CLOSE, 0, 0); }

// Blocks until the user answers, in a message loop of its own; the form is the owner and takes no
// input meanwhile.
void TFormMain::ShowError(std::string_view title, std::string_view text) {
    MessageBoxW(window_.get(), WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(), MB_ICONERROR | MB_OK);
}

void TFormMain::SetTitle(std::string_view title) { SetWindowTextW(window_.get(), WideFromUtf8(title).c_str()); }

std::optional<std::filesystem::path> TFormMain::AskForFolder(const std::filesystem::path& start) {
    return askForFolder_(start);
}

WindowPlacement TFormMain::Placement() const {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window_.get(), &placement);
    // The rectangle of the restored window, even while it is maximised or minimised. ShowAt hands
    // the same kind of coordinates back to SetWindowPlacement, so the two agree.
    const RECT& frame = placement.rcNormalPosition;
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
            placement.showCmd == SW_SHOWMAXIMIZED || IsZoomed(window_.get()) != FALSE};
}

std::vector<ScreenArea> TFormMain::Screens() const {
    std::vector<ScreenArea> areas;
    // Captures nothing, as it must convert to a plain callback pointer; the vector travels through
    // the LPARAM. A monitor that gives no information is left out, and TRUE keeps the enumeration
    // going.
    const auto collect = [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info)) {
            const RECT& work = info.rcWork;
            reinterpret_cast<std::vector<ScreenArea>*>(data)->push_back(
                {work.left, work.top, work.right - work.left, work.bottom - work.top});
        }
        return TRUE;
    };
    EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

// One call sets both the restored rectangle and the show state, so a window shown maximised
// returns to this rectangle when restored.
void TFormMain::ShowAt(const WindowPlacement& place) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = place.Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement.rcNormalPosition = {place.Left, place.Top, place.Left + place.Width, place.Top + place.Height};
    SetWindowPlacement(window_.get(), &placement);
    SetForegroundWindow(window_.get());
    SetFocus(lastFocus_);
}

}  // namespace scrivolt
