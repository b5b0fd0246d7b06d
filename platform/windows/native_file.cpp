// NativeFile on Windows: a HANDLE from CreateFileW. Names are wide, reads are
// positioned through OVERLAPPED, as are positioned writes, and no call
// translates line ends.
#include "platform/native_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/staged_file.h"
#include "platform/windows/windows_error.h"

namespace platform {

namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool IsFolder(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// True when the nearest existing folder above `path` is a file, where POSIX
// fails with ENOTDIR and Windows only says "path not found".
bool IsBelowAFile(const std::filesystem::path& path) noexcept {
    try {
        for (auto folder = path.parent_path(); !folder.empty() && folder != folder.parent_path();
             folder = folder.parent_path()) {
            const DWORD attributes = ::GetFileAttributesW(folder.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        }
    } catch (...) {
        // No memory for the folder names: keep Windows' own answer.
    }
    return false;
}

// Windows refuses to open a folder as a file with "access denied" and names a
// file used as a folder "not found"; POSIX says what each is, and so do the
// programs, whose exit codes and reports carry the number.
int OpenFailure(const std::filesystem::path& path) {
    const int error = LastErrorNumber();
    if (error == EACCES && IsFolder(path)) return EISDIR;
    if (error == ENOENT && IsBelowAFile(path)) return ENOTDIR;
    return error;
}

}  // namespace

int NativeFile::OpenForReading(const std::filesystem::path& path) noexcept {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return OpenFailure(path);
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    // A pipe, a console or a device is no file to read, as on POSIX.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        (void)Close();
        return EIO;
    }
    return 0;
}

int NativeFile::CreateForWriting(const std::filesystem::path& path) noexcept {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return OpenFailure(path);
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return 0;
}

int NativeFile::CreateNew(const StagingFolder& folder, const std::filesystem::path& name, bool readable) noexcept {
    std::filesystem::path path;
    try {
        path = folder.Path() / name;
    } catch (...) {
        return ENOMEM;
    }
    // CREATE_NEW fails on any name taken, a reparse point too, and opens nothing.
    const DWORD access = readable ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
    const HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return OpenFailure(path);
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return 0;
}

int NativeFile::Size(std::uint64_t& size) const noexcept {
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(Handle(handle_), &value)) return LastErrorNumber();
    size = static_cast<std::uint64_t>(value.QuadPart);
    return 0;
}

int NativeFile::ReadAt(void* destination, std::size_t count, std::int64_t offset, std::size_t& got) const noexcept {
    if (offset < 0) return EINVAL;
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD read = 0;
    if (!::ReadFile(Handle(handle_), destination, static_cast<DWORD>(std::min(count, MaxTransfer)), &read, &place)) {
        // Reading at or past the end is no failure: it reads nothing.
        if (::GetLastError() != ERROR_HANDLE_EOF) return LastErrorNumber();
        read = 0;
    }
    got = read;
    return 0;
}

int NativeFile::Write(const void* source, std::size_t count, std::size_t& put) noexcept {
    DWORD written = 0;
    if (!::WriteFile(Handle(handle_), source, static_cast<DWORD>(std::min(count, MaxTransfer)), &written, nullptr)) {
        return LastErrorNumber();
    }
    put = written;
    return 0;
}

int NativeFile::WriteAt(const void* source, std::size_t count, std::uint64_t offset, std::size_t& put) noexcept {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return EFBIG;
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (!::WriteFile(Handle(handle_), source, static_cast<DWORD>(std::min(count, MaxTransfer)), &written, &place)) {
        return LastErrorNumber();
    }
    put = written;
    return 0;
}

int NativeFile::Close() noexcept {
    const HANDLE handle = Handle(std::exchange(handle_, NoHandle));
    return ::CloseHandle(handle) ? 0 : LastErrorNumber();
}

int NativeFile::ReleaseAsDescriptor(int& descriptor) noexcept {
    const HANDLE handle = Handle(std::exchange(handle_, NoHandle));
    // Positioned reads move the handle's own place: back to the start.
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
        const int error = LastErrorNumber();
        ::CloseHandle(handle);
        return error;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return EMFILE;
    }
    descriptor = fd;
    return 0;
}

void CloseDescriptor(int descriptor) noexcept { ::_close(descriptor); }

int RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
    const int error = LastErrorNumber();
    return error == EACCES && IsFolder(to) ? EISDIR : error;
}

int CheckReplaceable(const std::filesystem::path& path) noexcept {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

int RemoveFile(const std::filesystem::path& path) noexcept {
    return ::DeleteFileW(path.c_str()) ? 0 : LastErrorNumber();
}

}  // namespace platform
