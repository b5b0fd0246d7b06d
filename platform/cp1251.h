#pragma once
// Windows-1251 text (the script's code page) shown as UTF-8 (the log's).
#include <string>
#include <string_view>

namespace platform {

std::string Cp1251ToUtf8(std::string_view text);

}  // namespace platform
