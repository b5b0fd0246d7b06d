// The files folder on Windows: each folder listed with FindFirstFileExW; an
// item that is a reparse point (a symbolic link, a junction) is never entered
// or opened; a folder is held open without delete sharing while it is walked,
// and a regular file is opened with FILE_FLAG_OPEN_REPARSE_POINT and checked
// again on its handle.
#include "unpacker/files_folder.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "platform/utf8_path.h"
#include "platform/windows/utf8_text.h"
#include "platform/windows/windows_error.h"
#include "unpacker/failure.h"

namespace crateling {

namespace {

constexpr std::uint64_t MaxFileSize = 0xFFFFFFFF;  // the table's size field
constexpr DWORD ReadChunk = 64 * 1024;

class Handle {
public:
    explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (IsOpen()) ::CloseHandle(handle_);
    }
    bool IsOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

struct FindCloser {
    void operator()(HANDLE find) const { ::FindClose(find); }
};

struct Item {
    std::string Name;  // UTF-8
    std::wstring WideName;
    DWORD Attributes = 0;
};

bool IsReparsePoint(DWORD attributes) noexcept { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsDirectory(DWORD attributes) noexcept { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

std::vector<Item> Items(const std::filesystem::path& folder) {
    std::vector<Item> items;
    WIN32_FIND_DATAW found{};
    const HANDLE first = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                            nullptr, 0);
    if (first == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return items;
        throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::FilesFolderRead);
    }
    const std::unique_ptr<void, FindCloser> search(first);
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        items.push_back({platform::Utf8FromWide(name), std::wstring(name), found.dwFileAttributes});
    } while (::FindNextFileW(first, &found));
    if (::GetLastError() != ERROR_NO_MORE_FILES) {
        throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::FilesFolderRead);
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.Name < b.Name; });
    return items;
}

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path) {
    const Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen()) throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::ReplacementOpen);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.Get(), &info)) {
        throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::ReplacementOpen);
    }
    // Swapped for something else since it was listed: not read.
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK || IsReparsePoint(info.dwFileAttributes) ||
        IsDirectory(info.dwFileAttributes)) {
        throw RuntimeFailure(EIO, FailurePoint::ReplacementOpen);
    }
    if (info.nFileSizeHigh != 0) throw RuntimeFailure(EFBIG, FailurePoint::ReplacementTooLarge);
    std::vector<std::uint8_t> bytes;
    try {
        bytes.reserve(info.nFileSizeLow);
        std::vector<std::uint8_t> chunk(ReadChunk);
        for (;;) {
            DWORD read = 0;
            if (!::ReadFile(file.Get(), chunk.data(), ReadChunk, &read, nullptr)) {
                throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::ReplacementRead);
            }
            if (read == 0) break;
            if (bytes.size() + read > MaxFileSize) throw RuntimeFailure(EFBIG, FailurePoint::ReplacementTooLarge);
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + read);
        }
    } catch (const std::bad_alloc&) {
        throw RuntimeFailure(ErrorNoMemory, FailurePoint::ReplacementMemory);
    }
    return bytes;
}

void Walk(const std::filesystem::path& folder, const std::string& prefix, const VisitFoundFile& visit) {
    for (const auto& item : Items(folder)) {
        const std::string path = prefix + item.Name;
        const std::filesystem::path full = folder / item.WideName;
        if (IsReparsePoint(item.Attributes)) {
            visit(path, false, {});
            continue;
        }
        if (IsDirectory(item.Attributes)) {
            // Held open without delete sharing, so that it cannot be swapped for a junction meanwhile.
            const Handle held(::CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            if (!held.IsOpen()) throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::FilesFolderOpen);
            BY_HANDLE_FILE_INFORMATION info{};
            if (!::GetFileInformationByHandle(held.Get(), &info)) {
                throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::FilesFolderOpen);
            }
            if (IsReparsePoint(info.dwFileAttributes) || !IsDirectory(info.dwFileAttributes)) {
                visit(path, false, {});
                continue;
            }
            Walk(full, path + "/", visit);
            continue;
        }
        visit(path, true, [full] { return ReadWhole(full); });
    }
}

}  // namespace

void WalkFilesFolder(const std::filesystem::path& folder, const VisitFoundFile& visit) {
    if (!IsFolder(folder)) throw RuntimeFailure(ENOTDIR, FailurePoint::FilesFolderOpen);
    Walk(folder, "", visit);
}

bool IsFolder(const std::filesystem::path& path) noexcept {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && IsDirectory(attributes);
}

std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) noexcept {
    const Handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace crateling
