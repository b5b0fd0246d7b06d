#include "platform/folder_listing.h"

#include <windows.h>

#include <memory>
#include <string_view>

#include "platform/windows/utf8_text.h"

namespace platform {

namespace {

struct FindCloser {
    void operator()(HANDLE find) const { ::FindClose(find); }
};

}  // namespace

std::vector<std::string> ListFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    // The long names only: the search pattern "*" is matched by the caller.
    const HANDLE first = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                            nullptr, 0);
    if (first == INVALID_HANDLE_VALUE) return names;
    const std::unique_ptr<void, FindCloser> search(first);
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
    } while (::FindNextFileW(first, &found));
    return names;
}

}  // namespace platform
