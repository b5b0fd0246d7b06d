// The per-user settings folder on Linux: the XDG base directory.
#include "platform/user_folders.h"

#include <cstdlib>

namespace platform {

std::filesystem::path UserSettingsFolder(const std::filesystem::path& program) {
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::filesystem::path(config) / program;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".config" / program;
    return {};
}

}  // namespace platform
