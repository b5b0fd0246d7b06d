#pragma once
// The log's context menu in Win32. Its items are drawn by the log itself: the
// standard menu leaves only an average character between a label and the
// shortcut after its tab, so "Выделить всё" and "Ctrl+A" read as one word.
// Here the shortcuts stand in a column of their own, well clear of the labels.
#include <windows.h>

namespace scrivolt::win32 {

enum class LogMenuCommand : UINT { None = 0, Copy, SelectAll };

// Shows the menu at `at` (screen coordinates) for `owner` and returns the
// command picked. `owner` must pass WM_MEASUREITEM and WM_DRAWITEM to the
// functions below while the menu is open.
LogMenuCommand ShowLogMenu(HWND owner, POINT at, bool copyEnabled, bool selectAllEnabled);

// Answer the menu's WM_MEASUREITEM and WM_DRAWITEM; false for an item that
// is not the menu's.
bool MeasureLogMenuItem(HWND owner, MEASUREITEMSTRUCT& item);
bool DrawLogMenuItem(const DRAWITEMSTRUCT& item);

}  // namespace scrivolt::win32
