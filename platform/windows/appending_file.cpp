// AppendingFile on Windows: a handle with append access only, so that every
// write goes to the end, whoever else writes the file.
#include "platform/appending_file.h"

#include <windows.h>

#include <cerrno>
#include <utility>

#include "platform/windows/windows_error.h"

namespace platform {

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

AppendingFile::AppendingFile(AppendingFile&& other) noexcept : handle_(std::exchange(other.handle_, NoHandle)) {}

AppendingFile& AppendingFile::operator=(AppendingFile&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, NoHandle);
    }
    return *this;
}

AppendingFile::~AppendingFile() { Close(); }

bool AppendingFile::IsOpen() const noexcept { return handle_ != NoHandle; }

int AppendingFile::Open(const std::filesystem::path& path, std::uint64_t& size) noexcept {
    Close();
    // Others may read the log meanwhile (an editor), or move it away.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // A folder under the name answers "access denied".
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
        return ErrnoFromWindowsError(code);
    }
    LARGE_INTEGER length{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &length)) {
        ::CloseHandle(file);
        return EIO;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return 0;
}

int AppendingFile::Append(const void* source, std::size_t count) noexcept {
    if (handle_ == NoHandle) return EBADF;
    const char* next = static_cast<const char*>(source);
    while (count > 0) {
        const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        DWORD put = 0;
        if (!::WriteFile(AsHandle(handle_), next, chunk, &put, nullptr)) return LastErrorNumber();
        if (put == 0) return ENOSPC;
        next += put;
        count -= put;
    }
    return 0;
}

void AppendingFile::Close() noexcept {
    if (handle_ == NoHandle) return;
    ::CloseHandle(AsHandle(std::exchange(handle_, NoHandle)));
}

}  // namespace platform
