#pragma once
// How a text file for the user to open looks on this system: Notepad takes a
// file for UTF-8 only when it starts with a byte order mark and shows lines
// ended by CR LF; on Linux a mark is noise and lines end with LF.
#include <string_view>

namespace platform {

// What a new UTF-8 text file starts with: the byte order mark on Windows, nothing on Linux.
std::string_view NewTextFileStart() noexcept;
// The line end of a text file: CR LF on Windows, LF on Linux.
std::string_view TextLineEnd() noexcept;

}  // namespace platform
