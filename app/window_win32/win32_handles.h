#pragma once
// Owners of the Win32 handles the window creates, so that each is released
// exactly once, however the window ends.
#include <memory>
#include <type_traits>

#include <windows.h>

namespace scrivolt::win32 {

struct WindowDeleter {
    void operator()(HWND window) const noexcept { DestroyWindow(window); }
};
struct FontDeleter {
    void operator()(HFONT font) const noexcept { DeleteObject(font); }
};
struct IconDeleter {
    void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};
struct ScreenDcDeleter {
    void operator()(HDC dc) const noexcept { ReleaseDC(nullptr, dc); }
};

using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using UniqueScreenDc = std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcDeleter>;

// Selects an object into a device context for the lifetime of the guard.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc_, previous_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace scrivolt::win32
