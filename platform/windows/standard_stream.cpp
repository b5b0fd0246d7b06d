// Flush on Windows: a console gets UTF-8 text as wide characters, so Russian
// lines read right whatever its code page; anything else gets the bytes.
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/standard_stream.h"
#include "platform/windows/utf8_text.h"
#include "platform/windows/windows_error.h"

namespace platform {

namespace {

// WriteConsoleW and WriteFile take a 32-bit count; consoles prefer small pieces.
constexpr std::size_t MaxPiece = 16 * 1024;

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// Both return 0 or the error number of the write that failed.
int WriteToConsole(HANDLE handle, std::wstring_view text) {
    while (!text.empty()) {
        DWORD put = 0;
        if (!::WriteConsoleW(handle, text.data(), static_cast<DWORD>(std::min(text.size(), MaxPiece)), &put, nullptr) ||
            put == 0) {
            const int error = LastErrorNumber();
            return error != 0 ? error : ENOSPC;
        }
        text.remove_prefix(put);
    }
    return 0;
}

int WriteBytes(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD put = 0;
        if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(std::min(bytes.size(), MaxPiece)), &put, nullptr) ||
            put == 0) {
            const int error = LastErrorNumber();
            return error != 0 ? error : ENOSPC;
        }
        bytes.remove_prefix(put);
    }
    return 0;
}

}  // namespace

void StandardStream::Flush() noexcept {
    if (buffer_.empty()) return;
    const HANDLE handle = ::GetStdHandle(id_ == StreamId::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    int result = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        try {
            if (content_ == StreamContent::Utf8Text && IsConsole(handle)) {
                result = WriteToConsole(handle, WideFromUtf8(buffer_));
            } else {
                result = WriteBytes(handle, buffer_);
            }
        } catch (...) {
            // No memory for the wide text: the lines are lost, as on a full disk.
            result = ENOMEM;
        }
    }
    if (error_ == 0) error_ = result;
    buffer_.clear();
}

}  // namespace platform
