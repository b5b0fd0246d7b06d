#pragma once
// Windows reports failures as its own error codes; the programs report errno
// values on every platform, so each code is translated as the C runtime does.
#include <cstdint>

namespace platform {

// The errno value for a code of GetLastError; EIO for a code with no closer match.
int ErrnoFromWindowsError(std::uint32_t code) noexcept;

// The errno value for the calling thread's last Windows error.
int LastErrorNumber() noexcept;

}  // namespace platform
