#pragma once
// UTF-8 and the UTF-16 of Windows' wide-character calls.
#include <string>
#include <string_view>

namespace platform {

// Invalid sequences become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace platform
