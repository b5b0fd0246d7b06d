#pragma once
// The system's own folder picker (the common item dialog), for the window.
#include <filesystem>
#include <optional>
#include <string_view>

#include <windows.h>

namespace platform {

// Asks the user for a folder, opened at `start`, over `owner`; none when the
// dialog is cancelled or cannot be shown.
std::optional<std::filesystem::path> PickFolder(HWND owner, const std::filesystem::path& start,
                                                std::wstring_view title);

}  // namespace platform
