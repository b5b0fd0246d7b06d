// Pack's look at OUT_DIR\msg.arc on Windows: a reparse point there is
// replaced itself, never followed.
#include <windows.h>

#include <cerrno>

#include "platform/utf8_path.h"
#include "platform/windows/windows_error.h"
#include "unpacker/failure.h"
#include "unpacker/pack_output.h"
#include "unpacker/windows/owned_handle.h"

namespace crateling {

void CheckPackTarget(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path target = folder / platform::PathFromUtf8(name);
    const Handle existing(::CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!existing.IsOpen()) {
        const int error = platform::LastErrorNumber();
        if (error != ENOENT) throw RuntimeFailure(error, FailurePoint::OutputCreate);
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(existing.Get(), &info)) {
        throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::OutputCreate);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw RuntimeFailure(EISDIR, FailurePoint::OutputCreate);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) throw RuntimeFailure(EACCES, FailurePoint::OutputCreate);
}

}  // namespace crateling
