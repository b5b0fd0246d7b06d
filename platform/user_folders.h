#pragma once
// Where a program keeps what it remembers for its user, and paths in full.
#include <filesystem>

namespace platform {

// The user's own folder of `program`'s settings: %APPDATA%\<program> on
// Windows, $XDG_CONFIG_HOME/<program> on Linux (~/.config/<program> when that
// is unset or not a full path). Empty when the environment names no such
// place. The folder need not exist yet.
std::filesystem::path UserSettingsFolder(const std::filesystem::path& program);

// `path` in full and in its plainest form ("." and ".." resolved, no
// separator at the end), as a user would type it; `path` itself when the
// current folder is unknown.
std::filesystem::path FullPath(const std::filesystem::path& path);

}  // namespace platform
