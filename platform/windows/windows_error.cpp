/*
 * Turns Windows error codes into errno values by searching a fixed table from the top.
 * LastErrorNumber feeds the search with the calling thread's last error, so it has to run straight
 * after the failed call, before another Windows call replaces the code.
 */
#include "platform/windows/windows_error.h"

#include <windows.h>

#include <array>
#include <cerrno>

namespace platform {

namespace {

struct Translation {
    DWORD Code;
    int ErrorNumber;
};

// The codes that file and folder calls give, with the errno values that the
// same failures give on POSIX.
constexpr std::array<Translation, 24> Translations{{
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_FILENAME_EXCED_RANGE, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EACCES},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_NEGATIVE_SEEK, EINVAL},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_DIRECTORY, ENOTDIR},
}};

}  // namespace

int ErrnoFromWindowsError(std::uint32_t code) noexcept {
    for (const Translation& translation : Translations) {
        if (translation.Code == code) return translation.ErrorNumber;
    }
    // Zero, the code for success, is not in the table and gives EIO too, so a result says nothing
    // about whether a call failed; callers test that first.
    return EIO;
}

int LastErrorNumber() noexcept { return ErrnoFromWindowsError(::GetLastError()); }

}  // namespace platform
