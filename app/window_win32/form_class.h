#pragma once
// The window class of the main window, registered once per process.
#include <windows.h>

namespace scrivolt::win32 {

inline constexpr wchar_t FormClassName[] = L"TFormMain";
// The icon's name in the program's resources.
inline constexpr wchar_t IconResourceName[] = L"SCRIVOLT";

// Registers `windowClass` unless a class of its name already is; a failure
// raises std::system_error.
void RegisterClassOnce(const WNDCLASSEXW& windowClass);

// Registers the class unless it already is, and loads the common controls
// of version 6 that the manifest asks for.
void RegisterFormClass(HINSTANCE instance, WNDPROC procedure);

}  // namespace scrivolt::win32
