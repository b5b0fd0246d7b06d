#include "app/window_win32/form_class.h"

#include <system_error>

#include <commctrl.h>

namespace scrivolt::win32 {

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, FormClassName, &existing)) return;

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    WNDCLASSEXW formClass{};
    formClass.cbSize = sizeof formClass;
    formClass.lpfnWndProc = procedure;
    formClass.hInstance = instance;
    formClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    formClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    formClass.lpszClassName = FormClassName;
    if (RegisterClassExW(&formClass) == 0)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "RegisterClassExW");
}

}  // namespace scrivolt::win32
