#pragma once
// The window's log in Win32: a read-only pane that draws only the lines in
// sight, wrapped at its width, so that appending costs a copy of the bytes
// whatever the log's length. It follows the newest line, redraws at most a
// few dozen times a second while lines pour in, lets the user pick whole lines
// with the mouse or the keyboard and copy them, and answers WM_GETTEXT,
// EM_GETLINECOUNT and EM_GETFIRSTVISIBLELINE as an edit control would.
#include <cstddef>
#include <string>
#include <string_view>

#include <windows.h>

namespace scrivolt::win32 {

inline constexpr wchar_t LogClassName[] = L"ScrivoltLog";
// Sent to the pane's parent when a line is double-clicked or Enter is pressed
// on it; wParam is the line's index.
inline constexpr UINT LogLineActivatedMessage = WM_APP + 1;

// Registers the pane's window class unless it already is.
void RegisterLogClass(HINSTANCE instance);

// Adds lines of UTF-8 text, separated by LF, to the pane `log` and brings the
// last into view.
void AppendLogLines(HWND log, std::string_view lines);

// Line `index` of the pane `log` in UTF-8; empty past the last.
std::string LogLineText(HWND log, std::size_t index);

// Whether appended lines still wait for the pane's next redraw.
bool LogRepaintPending(HWND log);

}  // namespace scrivolt::win32
