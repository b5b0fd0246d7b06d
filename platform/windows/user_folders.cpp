// The per-user settings folder on Windows: the roaming application data.
#include "platform/user_folders.h"

#include <windows.h>

#include <string>

namespace platform {

std::filesystem::path UserSettingsFolder(const std::filesystem::path& program) {
    std::wstring appData(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", appData.data(), static_cast<DWORD>(appData.size()));
        // Zero means APPDATA is unset or empty: the result is an empty path, not `program` alone.
        if (length == 0) return {};
        // A result below the buffer's size is the length without the final null; otherwise it is
        // the size needed, null included, and the loop asks again.
        if (length < appData.size()) {
            appData.resize(length);
            break;
        }
        appData.resize(length);
    }
    return std::filesystem::path(appData) / program;
}

}  // namespace platform
