#pragma once
// The settings a translation folder keeps for itself in "scrivolt.ini", so
// that nobody has to remember with which setting its scripts were made. The
// decompile writes the ANSI setting it used; compile, check and lint take it
// from there when they are told none. A small text file of "key = value"
// lines; "#" and ";" start a comment line.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace scrivolt {

inline constexpr std::string_view WorkspaceSettingsName = "scrivolt.ini";

struct WorkspaceSettings {
    std::optional<bool> AnsiShift;         // "ansi = yes" or "no"
    std::optional<std::size_t> MaxWidth;   // "max-width = N": the lint's widest text line
};

// A settings file that cannot be understood: names the file, the line and
// what it may hold.
class WorkspaceSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings of `text`, the file's bytes; `fileName` names it in errors.
WorkspaceSettings ParseWorkspaceSettings(std::string_view text, std::string_view fileName);
// `text` with its ANSI setting set to `ansiShift`: the "ansi" line is
// rewritten in place, or one is added, and every other line is kept.
std::string WithAnsiSetting(std::string_view text, bool ansiShift);

// <workDir>/scrivolt.ini read; nothing set when there is no such file. A file
// that cannot be read raises platform::FileError, one that cannot be
// understood WorkspaceSettingsError.
WorkspaceSettings ReadWorkspaceSettings(const std::filesystem::path& workDir);
// Records `ansiShift` in <workDir>/scrivolt.ini through a temporary file,
// keeping the file's other lines; a file that already says so is not touched.
void RecordAnsiSetting(const std::filesystem::path& workDir, bool ansiShift);

// Who is told of a setting: the command line names its options, the window
// its check box.
enum class SettingAudience { CommandLine, Window };
// The line said before a compile or lint whose setting contradicts the
// recorded one; none when they agree or nothing is recorded.
std::optional<std::string> AnsiMismatchLine(const WorkspaceSettings& recorded, bool chosen, SettingAudience audience);

}  // namespace scrivolt
