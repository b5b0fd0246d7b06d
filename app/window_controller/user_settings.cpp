/*
 * Turns "key = value" text into a UserSettings and back, and keeps that text as a file in a given
 * folder. Parsing and formatting share the key constants, so what one writes the other finds
 * again. Reading falls back to empty settings on any standard exception, while writing lets its
 * failures reach the caller. The on-screen test stands apart from the file: it only compares a
 * frame with a list of screens.
 */
#include "app/window_controller/user_settings.h"

#include <algorithm>
#include <charconv>

#include "platform/folder_listing.h"
#include "platform/input_file.h"
#include "platform/temporary_output.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

constexpr std::string_view FolderKey = "folder";
constexpr std::string_view WindowKey = "window";
constexpr std::string_view MaximizedKey = "maximized";
constexpr std::string_view EditorKey = "editor";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// The file is a few lines; anything larger is not ours.
constexpr std::uint64_t MostBytes = 64 * 1024;
// The window is reachable when this much of its top strip is on a screen.
constexpr int ReachableWidth = 48;
constexpr int ReachableHeight = 16;
// ParseFrame refuses a frame with a side below this, so a stored zero or negative size does not
// become a window.
constexpr int SmallestSide = 32;

// Each line starts with '#', so the parser skips the whole head, the sample editor line included.
// The head is written anew on every save, and comments or unknown keys added by hand are not
// carried over.
constexpr std::string_view FileHead =
    "# Что окно Scrivolt помнит между запусками: последняя папка перевода и место окна.\n"
    "# Редактор для замечаний (двойной щелчок по строке журнала), например:\n"
    "# editor = \"C:\\Program Files\\Notepad++\\notepad++.exe\" -n{line} {file}\n"
    "# Без этой строки скрипт открывает программа, назначенная для файлов .txt.\n";

// Counts '\r' as blank, so a file with CRLF line ends reads the same. The result points into the
// caller's text and lives no longer than it.
std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Four integers separated by spaces, and nothing else.
std::optional<WindowPlacement> ParseFrame(std::string_view text) {
    int values[4];
    for (int& value : values) {
        text = Trimmed(text);
        // from_chars skips no leading blanks, hence the trim before it. It accepts a minus sign,
        // which Left and Top may need, and reports a number too large for int as an error.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data()) return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    }
    // Text left after the fourth number refuses the frame: "0 0 800 600 1" gives nothing.
    if (!Trimmed(text).empty() || values[2] < SmallestSide || values[3] < SmallestSide) return std::nullopt;
    return WindowPlacement{values[0], values[1], values[2], values[3], false};
}

}  // namespace

UserSettings ParseUserSettings(std::string_view text) {
    if (text.starts_with(Utf8Bom)) text.remove_prefix(Utf8Bom.size());
    UserSettings settings;
    // Kept apart until the loop ends, because the maximized line may come before the window line
    // or without one.
    bool maximized = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        // The last line may lack its LF. Then end is npos, and end + 1 would wrap to 0, remove
        // nothing and loop forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        // Only the first '=' splits the line, so an editor command may contain more of them.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (key == FolderKey && !value.empty()) settings.LastFolder = platform::PathFromUtf8(value);
        // The last window line decides: a malformed one also clears a good frame read before it.
        if (key == WindowKey) settings.Window = ParseFrame(value);
        if (key == MaximizedKey) maximized = value == "yes";
        if (key == EditorKey && !value.empty()) settings.Editor = std::string(value);
    }
    if (settings.Window) settings.Window->Maximized = maximized;
    return settings;
}

std::string FormatUserSettings(const UserSettings& settings) {
    std::string text(FileHead);
    if (settings.LastFolder) text += std::string(FolderKey) + " = " + platform::PathToUtf8(*settings.LastFolder) + "\n";
    if (const auto& frame = settings.Window) {
        text += std::string(WindowKey) + " = " + std::to_string(frame->Left) + " " + std::to_string(frame->Top) + " " +
                std::to_string(frame->Width) + " " + std::to_string(frame->Height) + "\n";
        text += std::string(MaximizedKey) + " = " + (frame->Maximized ? "yes" : "no") + "\n";
    }
    if (settings.Editor) text += std::string(EditorKey) + " = " + *settings.Editor + "\n";
    return text;
}

UserSettings ReadUserSettings(const std::filesystem::path& folder) {
    // With an empty folder the joined path would be a bare file name, looked up in the current
    // directory.
    if (folder.empty()) return {};
    try {
        platform::InputFile file(folder / platform::PathFromUtf8(UserSettingsName));
        std::string text(static_cast<std::size_t>(std::min(file.Size(), MostBytes)), '\0');
        file.ReadExact(text.data(), text.size());
        return ParseUserSettings(text);
    } catch (const std::exception&) {
        // Forgetting is no failure: the window starts as on a first run.
        return {};
    }
}

void WriteUserSettings(const std::filesystem::path& folder, const UserSettings& settings) {
    platform::EnsureFolder(folder.parent_path());
    platform::EnsureFolder(folder);
    const std::string text = FormatUserSettings(settings);
    platform::TemporaryOutput output(folder / platform::PathFromUtf8(UserSettingsName));
    output.WriteAt(0, text.data(), text.size());
    output.Commit();
}

bool PlacementOnScreen(const WindowPlacement& placement, const std::vector<ScreenArea>& screens) {
    // Each screen is judged alone; with no screens the answer is false. On a screen 1920 wide
    // starting at 0, a window at Left 1900 shows 20 pixels and fails, one at 1800 shows 120 and
    // passes. The strip must fit in full height: Top -1 leaves 15 of 16 rows and fails.
    return std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& screen) {
        const int left = std::max(placement.Left, screen.Left);
        const int right = std::min(placement.Left + placement.Width, screen.Left + screen.Width);
        const int top = std::max(placement.Top, screen.Top);
        const int bottom = std::min(placement.Top + ReachableHeight, screen.Top + screen.Height);
        return right - left >= ReachableWidth && bottom - top >= ReachableHeight;
    });
}

}  // namespace scrivolt
