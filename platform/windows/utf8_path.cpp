// On Windows a path is UTF-16.
#include "platform/utf8_path.h"

#include "platform/windows/utf8_text.h"

namespace platform {

std::filesystem::path PathFromUtf8(std::string_view text) { return std::filesystem::path(WideFromUtf8(text)); }

std::string PathToUtf8(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

}  // namespace platform
