// The translation of Windows' error codes into the errno values that the same
// failures give on POSIX. Windows build only.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>

#include "platform/windows/windows_error.h"

namespace platform {
namespace {

TEST(WindowsError, TranslatesFileCodesAsPosixNamesTheFailures) {
    struct Case {
        DWORD Code;
        int ErrorNumber;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT},    {ERROR_PATH_NOT_FOUND, ENOENT},  {ERROR_INVALID_NAME, ENOENT},
        {ERROR_ACCESS_DENIED, EACCES},     {ERROR_SHARING_VIOLATION, EACCES}, {ERROR_WRITE_PROTECT, EACCES},
        {ERROR_TOO_MANY_OPEN_FILES, EMFILE}, {ERROR_INVALID_HANDLE, EBADF}, {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
        {ERROR_DISK_FULL, ENOSPC},         {ERROR_HANDLE_DISK_FULL, ENOSPC}, {ERROR_FILE_EXISTS, EEXIST},
        {ERROR_ALREADY_EXISTS, EEXIST},    {ERROR_INVALID_PARAMETER, EINVAL}, {ERROR_NEGATIVE_SEEK, EINVAL},
        {ERROR_BROKEN_PIPE, EPIPE},        {ERROR_DIRECTORY, ENOTDIR},
        // Codes with no closer match are input/output errors.
        {ERROR_CRC, EIO},                  {ERROR_GEN_FAILURE, EIO},        {0xFFFFFFFF, EIO},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrnoFromWindowsError(c.Code), c.ErrorNumber) << "code " << c.Code;
}

TEST(WindowsError, ReadsTheThreadsLastError) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(LastErrorNumber(), ENOENT);
    ::SetLastError(ERROR_DISK_FULL);
    EXPECT_EQ(LastErrorNumber(), ENOSPC);
}

}  // namespace
}  // namespace platform
