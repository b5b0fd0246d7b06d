#pragma once
// The main window's layout in pixels at 96 pixels per inch, the same form as
// the Qt window's. The window scales every figure to the system's DPI.
#include <string_view>

namespace scrivolt::win32 {

struct Place {
    int Left;
    int Top;
    int Width;
    int Height;
};

inline constexpr int DesignDpi = 96;
inline constexpr int ClientWidth = 401;
inline constexpr int ClientHeight = 257;
// LOG's right and bottom edges keep this distance from the client area's.
inline constexpr int LogMargin = 8;
// The standard 8-point dialog face: height -11 at 96 pixels per inch.
inline constexpr int FontPointSize = 8;
inline constexpr std::wstring_view FontFace = L"MS Shell Dlg";

enum class ControlKind { PushButton, CheckBox, Log };

// Control identifiers of WM_COMMAND; none is IDOK or IDCANCEL, which the
// dialog keys send on their own.
enum ControlId : int {
    IdButtonClose = 100,
    IdLog,
    IdButtonDEC,
    IdButtonCOMP,
    IdAsciiAnsi,
    IdButtonCHECK,
    IdButtonFIX,
    IdButtonFolder
};

struct ControlDesign {
    ControlId Id;
    ControlKind Kind;
    Place Where;
    std::string_view Caption;  // UTF-8
};

// In tab order, which is the order of creation.
inline constexpr ControlDesign Controls[] = {
    // The close button's caption as the form is designed; FormCreate replaces it.
    {IdButtonClose, ControlKind::PushButton, {320, 8, 75, 25}, "---"},
    {IdButtonDEC, ControlKind::PushButton, {8, 8, 75, 25}, "Декомпиль"},
    {IdButtonCOMP, ControlKind::PushButton, {96, 8, 75, 25}, "Компиль"},
    {IdAsciiAnsi, ControlKind::CheckBox, {184, 16, 121, 17}, "Конверт ASCII/ANSI"},
    {IdButtonFolder, ControlKind::PushButton, {8, 40, 75, 25}, "Папка…"},
    {IdButtonCHECK, ControlKind::PushButton, {96, 40, 75, 25}, "Проверить"},
    {IdButtonFIX, ControlKind::PushButton, {184, 40, 75, 25}, "Исправить"},
    {IdLog, ControlKind::Log, {8, 72, 385, 177}, ""},
};

}  // namespace scrivolt::win32
