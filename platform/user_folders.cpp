#include "platform/user_folders.h"

#include <system_error>

namespace platform {

std::filesystem::path FullPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path.empty() ? std::filesystem::path(".") : path, error);
    if (error) return path;
    full = full.lexically_normal();
    // "C:\Work\" and "/work/" name their folder; the root keeps its separator.
    if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
    return full;
}

}  // namespace platform
