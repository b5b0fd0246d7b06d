/*
 * Looks up a file's size through the error_code overloads, so that failures become 0 instead of
 * exceptions.
 */
#include "platform/file_size.h"

#include <system_error>

namespace platform {

std::uint64_t SizeOrZero(const std::filesystem::path& path) noexcept {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return 0;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The file may vanish after the first check.
    return error ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace platform
