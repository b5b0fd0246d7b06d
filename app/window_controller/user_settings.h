#pragma once
// What the window remembers for its user between runs, whatever folder it
// works in: the folder opened last, the window's place on the screen, and
// the editor that opens a finding's script (set by the user). A
// small text file of "key = value" lines in the user's settings folder,
// written whole through a temporary file. The file is the program's own: a
// line it does not understand is passed over, never an error.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivolt {

inline constexpr std::string_view UserSettingsName = "settings.ini";

// The window's frame on the screen, in the screen's pixels.
struct WindowPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Maximized = false;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// A screen's work area, in the same pixels.
struct ScreenArea {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

struct UserSettings {
    std::optional<std::filesystem::path> LastFolder;  // "folder = PATH"
    std::optional<WindowPlacement> Window;            // "window = LEFT TOP WIDTH HEIGHT", "maximized = yes"
    std::optional<std::string> Editor;                // "editor = COMMAND" with {file} and {line}
};

UserSettings ParseUserSettings(std::string_view text);
std::string FormatUserSettings(const UserSettings& settings);

// <folder>/settings.ini read; nothing set when the file is missing or cannot be read.
UserSettings ReadUserSettings(const std::filesystem::path& folder);
// Writes <folder>/settings.ini, creating the folder; raises platform::FileError.
void WriteUserSettings(const std::filesystem::path& folder, const UserSettings& settings);

// True when enough of the window's title bar lies on one of `screens` for
// the user to reach it and drag the window.
bool PlacementOnScreen(const WindowPlacement& placement, const std::vector<ScreenArea>& screens);

}  // namespace scrivolt
