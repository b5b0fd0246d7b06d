#include "platform/file_name_fold.h"

#include <windows.h>

#include "platform/windows/utf8_text.h"

namespace platform {

std::string FoldedFileName(std::string_view component) {
    // The path layer drops trailing dots and spaces before the file system sees the name.
    while (!component.empty() && (component.back() == '.' || component.back() == ' ')) component.remove_suffix(1);
    std::wstring wide = WideFromUtf8(component);
    if (!wide.empty()) ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Utf8FromWide(wide);
}

}  // namespace platform
