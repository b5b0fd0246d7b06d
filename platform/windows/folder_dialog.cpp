#include "platform/windows/folder_dialog.h"

#include <shobjidl.h>

#include <string>

namespace platform {

namespace {

// Releases a COM interface when it goes.
template <typename Interface>
struct ComReleaser {
    Interface* Pointer = nullptr;
    ~ComReleaser() {
        if (Pointer != nullptr) Pointer->Release();
    }
};

// COM for this thread while the dialog is open; a thread that has it already keeps it.
struct ComApartment {
    HRESULT Result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ~ComApartment() {
        if (SUCCEEDED(Result)) CoUninitialize();
    }
};

}  // namespace

std::optional<std::filesystem::path> PickFolder(HWND owner, const std::filesystem::path& start,
                                                std::wstring_view title) {
    const ComApartment apartment;
    ComReleaser<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog.Pointer))))
        return std::nullopt;
    DWORD options = 0;
    dialog.Pointer->GetOptions(&options);
    dialog.Pointer->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    const std::wstring caption(title);
    dialog.Pointer->SetTitle(caption.c_str());
    ComReleaser<IShellItem> startItem;
    if (SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&startItem.Pointer))))
        dialog.Pointer->SetFolder(startItem.Pointer);
    if (FAILED(dialog.Pointer->Show(owner))) return std::nullopt;
    ComReleaser<IShellItem> chosen;
    if (FAILED(dialog.Pointer->GetResult(&chosen.Pointer))) return std::nullopt;
    PWSTR name = nullptr;
    if (FAILED(chosen.Pointer->GetDisplayName(SIGDN_FILESYSPATH, &name))) return std::nullopt;
    std::filesystem::path folder(name);
    CoTaskMemFree(name);
    return folder;
}

}  // namespace platform
