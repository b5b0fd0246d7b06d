#pragma once
// An open Windows handle, closed once however its owner ends.
#include <windows.h>

#include <utility>

#include "platform/windows/windows_error.h"

namespace crateling {

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) noexcept : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~Handle() {
        if (IsOpen()) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool IsOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const noexcept { return handle_; }
    // Closes now, for the error a late write reports at close.
    int Close() noexcept {
        return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) ? 0 : platform::LastErrorNumber();
    }

private:
    HANDLE handle_;
};

}  // namespace crateling
