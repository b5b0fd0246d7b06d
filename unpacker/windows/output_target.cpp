// OutputTarget on Windows: every folder on the way opened without following a
// reparse point (FILE_FLAG_OPEN_REPARSE_POINT) and held open without delete
// sharing, so that none can be swapped for a link while the entry is written;
// the target looked at the same way; the entry staged (platform::StagedFile)
// in the last of them.
#include "unpacker/output_target.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/utf8_path.h"
#include "platform/windows/windows_error.h"
#include "unpacker/failure.h"
#include "unpacker/staged_output.h"
#include "unpacker/windows/owned_handle.h"

namespace crateling {

namespace {


// Opens the file or folder itself, never what a reparse point leads to, for
// reading its attributes. `share` leaves out FILE_SHARE_DELETE for folders held.
Handle OpenItself(const std::filesystem::path& path, DWORD share) {
    return Handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Device names (CON, NUL, COM1, ...) answer in every folder, and may not even
// open; Windows' own name resolution tells them by the "\\.\" it gives them.
bool NamesADevice(const std::filesystem::path& path) {
    wchar_t full[MAX_PATH + 8];
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
    return length >= 4 && length < std::size(full) && std::wstring_view(full, 4) == LR"(\\.\)";
}

bool IsReparsePoint(const BY_HANDLE_FILE_INFORMATION& info) noexcept {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
bool IsFolder(const BY_HANDLE_FILE_INFORMATION& info) noexcept {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) noexcept {
    return {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace

class OutputTarget::Place {
public:
    Place(std::vector<Handle> folders, std::filesystem::path folder, std::filesystem::path file) noexcept
        : folders_(std::move(folders)), folder_(std::move(folder)), file_(std::move(file)) {}

    void Write(const void* data, std::size_t size) const {
        platform::StagingFolder folder;
        if (const int error = folder.Open(folder_); error != 0) throw RuntimeFailure(error, FailurePoint::OutputCreate);
        platform::StagedFile staged;
        CreateStaged(staged, std::move(folder), file_, platform::StagedAccess::Write);
        WriteStagedAt(staged.File(), 0, data, size);
        CommitStaged(staged);
    }

private:
    std::vector<Handle> folders_;  // held open so that none is replaced meanwhile
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

std::optional<FileIdentity> IdentityOf(const char* name) noexcept {
    try {
        const Handle file(::CreateFileW(platform::PathFromUtf8(name).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
        return IdentityFrom(info);
    } catch (...) {
        return std::nullopt;  // no memory for the name
    }
}

namespace {

// A colon in a name names a data stream of the file before it ("a.mes:x",
// "a.mes::$DATA"): bytes written there hide in, or replace, another file.
bool NamesAStream(const EntryPath& path) {
    const auto hasColon = [](const std::string& component) { return component.find(':') != std::string::npos; };
    return hasColon(path.File) || std::any_of(path.Folders.begin(), path.Folders.end(), hasColon);
}

}  // namespace

ResolvedTarget OutputTarget::Resolve(const EntryPath& path, std::span<const FileIdentity> inputs) {
    if (NamesAFolder(path) || NamesAStream(path)) return UnsafeTarget{};
    std::vector<Handle> held;
    std::filesystem::path folder = L".";
    for (std::size_t k = 0; k < path.Folders.size(); ++k) {
        folder /= platform::PathFromUtf8(path.Folders[k]);
        Handle handle = OpenItself(folder, FILE_SHARE_READ | FILE_SHARE_WRITE);
        if (!handle.IsOpen() && platform::LastErrorNumber() == ENOENT) {
            // Made here and opened as any other: a reparse point put in its
            // place meanwhile is refused below. One made by another is as good.
            if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
                const DWORD code = ::GetLastError();
                if (code != ERROR_ALREADY_EXISTS) return FolderFailure{platform::ErrnoFromWindowsError(code), k};
            }
            handle = OpenItself(folder, FILE_SHARE_READ | FILE_SHARE_WRITE);
        }
        if (!handle.IsOpen()) return TargetError{platform::LastErrorNumber()};
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileType(handle.Get()) != FILE_TYPE_DISK) return UnsafeTarget{};
        if (!::GetFileInformationByHandle(handle.Get(), &info)) return TargetError{platform::LastErrorNumber()};
        if (IsReparsePoint(info)) return UnsafeTarget{};
        // A file where a folder should be: what POSIX says of it.
        if (!IsFolder(info)) return FolderFailure{ENOTDIR, k};
        held.push_back(std::move(handle));
    }

    const std::filesystem::path file = platform::PathFromUtf8(path.File);
    if (NamesADevice(folder / file)) return UnsafeTarget{};
    if (const Handle target = OpenItself(folder / file, ShareAll); target.IsOpen()) {
        if (::GetFileType(target.Get()) != FILE_TYPE_DISK) return UnsafeTarget{};
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(target.Get(), &info)) return TargetError{platform::LastErrorNumber()};
        if (IsReparsePoint(info) || IsFolder(info) || info.nNumberOfLinks > 1) return UnsafeTarget{};
        const FileIdentity identity = IdentityFrom(info);
        for (const auto& input : inputs) {
            if (identity == input) return UnsafeTarget{};
        }
        // MoveFileExW would refuse it late; say so where creating it failed before.
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return TargetError{EACCES};
    } else if (const int error = platform::LastErrorNumber(); error != ENOENT) {
        return TargetError{error};
    }
    return OutputTarget(std::make_unique<Place>(std::move(held), folder, file));
}

OutputTarget::OutputTarget(std::unique_ptr<Place> place) noexcept : place_(std::move(place)) {}
OutputTarget::OutputTarget(OutputTarget&&) noexcept = default;
OutputTarget& OutputTarget::operator=(OutputTarget&&) noexcept = default;
OutputTarget::~OutputTarget() = default;

void OutputTarget::Write(const void* data, std::size_t size) { place_->Write(data, size); }

}  // namespace crateling
