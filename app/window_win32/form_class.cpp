/*
 * Registers window classes for the process, looking each name up first so that a repeated call
 * changes nothing, and readies the standard controls before the form's class.
 */
#include "app/window_win32/form_class.h"

#include <system_error>

#include <commctrl.h>

namespace scrivolt::win32 {

void RegisterClassOnce(const WNDCLASSEXW& windowClass) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &existing)) return;
    if (RegisterClassExW(&windowClass) == 0)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "RegisterClassExW");
}

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    WNDCLASSEXW formClass{};
    formClass.cbSize = sizeof formClass;
    formClass.lpfnWndProc = procedure;
    formClass.hInstance = instance;
    formClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 accepts a system colour index plus one in place of a brush handle; the added one keeps
    // index 0 distinct from a null brush.
    formClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    formClass.lpszClassName = FormClassName;
    RegisterClassOnce(formClass);
}

}  // namespace scrivolt::win32
