// The files folder on Windows: each folder listed with FindFirstFileExW; an
// item that is a reparse point (a symbolic link, a junction) is never entered
// or opened; every folder on the way to a file is held open without delete
// sharing while it is walked or while the file is opened, and the file is
// opened with FILE_FLAG_OPEN_REPARSE_POINT and checked again on its handle.
#include "unpacker/files_folder.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/utf8_path.h"
#include "platform/windows/utf8_text.h"
#include "platform/windows/windows_error.h"
#include "unpacker/failure.h"
#include "unpacker/windows/owned_handle.h"

namespace crateling {

namespace {

// ReadFile takes a 32-bit count.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;


// Search handles are closed with FindClose, not CloseHandle, so they need a deleter of their own.
struct FindCloser {
    void operator()(HANDLE find) const { ::FindClose(find); }
};

bool IsReparsePoint(DWORD attributes) noexcept { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsDirectory(DWORD attributes) noexcept { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// A folder itself, never what a reparse point leads to, held so that it
// cannot be deleted or swapped for a junction meanwhile.
Handle HoldFolder(const std::filesystem::path& folder, DWORD flags) {
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. With
    // FILE_FLAG_OPEN_REPARSE_POINT in flags a link itself is opened; with 0, as for the root, it
    // is followed.
    return Handle(::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

// Whether the held item is a folder that is no reparse point.
bool IsPlainFolder(const Handle& held) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(held.Get(), &info)) return false;
    return !IsReparsePoint(info.dwFileAttributes) && IsDirectory(info.dwFileAttributes);
}

struct Item {
    std::string Name;  // UTF-8
    std::wstring WideName;
    DWORD Attributes = 0;
    std::uint64_t Size = 0;
};

std::vector<Item> Items(const std::filesystem::path& folder) {
    std::vector<Item> items;
    WIN32_FIND_DATAW found{};
    const HANDLE first = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                            nullptr, 0);
    if (first == INVALID_HANDLE_VALUE) {
        // Folders usually list "." and "..", but an empty drive root does not, and then the search
        // finds nothing: that is an empty folder, not a failure.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return items;
        throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::FilesFolderRead);
    }
    // Owned only after the check above, since INVALID_HANDLE_VALUE is not null and would be passed
    // to FindClose. From here on an exception closes the search too.
    const std::unique_ptr<void, FindCloser> search(first);
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // The high half of the size is widened before the shift, as a 32-bit value cannot be
        // shifted by 32: high 1 and low 5 give 4294967301.
        items.push_back({platform::Utf8FromWide(name), std::wstring(name), found.dwFileAttributes,
                         std::uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow});
    } while (::FindNextFileW(first, &found));
    // FindNextFileW returns false at the end and on failure alike; only the error number tells a
    // complete list from a broken one.
    if (::GetLastError() != ERROR_NO_MORE_FILES) {
        throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::FilesFolderRead);
    }
    // Byte order of the UTF-8 names, so that the result does not depend on the order in which the
    // file system lists them.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.Name < b.Name; });
    return items;
}

// `depth`: how many folders `folder` lies below the root.
void Walk(const std::filesystem::path& folder, const std::string& prefix, std::size_t depth,
          std::vector<FolderItem>& items) {
    for (const auto& item : Items(folder)) {
        std::string path = prefix + item.Name;
        const std::filesystem::path full = folder / item.WideName;
        if (IsReparsePoint(item.Attributes)) {
            items.push_back({std::move(path), false, 0});
        } else if (IsDirectory(item.Attributes) && depth == MaxFolderDepth) {
            items.push_back({std::move(path), false, 0, true});
        } else if (IsDirectory(item.Attributes)) {
            const Handle held = HoldFolder(full, FILE_FLAG_OPEN_REPARSE_POINT);
            if (!held.IsOpen()) throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::FilesFolderOpen);
            if (IsPlainFolder(held)) {
                Walk(full, path + "/", depth + 1, items);
            } else {
                items.push_back({std::move(path), false, 0});
            }
        } else {
            items.push_back({std::move(path), true, item.Size});
        }
    }
}

}  // namespace

class FilesFolder::Root {
public:
    Root(std::filesystem::path path, Handle held) noexcept : path_(std::move(path)), held_(std::move(held)) {}
    const std::filesystem::path& Path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
    Handle held_;
};

class FolderFile::Handle {
public:
    explicit Handle(crateling::Handle file) noexcept : file_(std::move(file)) {}
    void ReadAt(std::uint64_t offset, void* into, std::size_t count) const {
        auto* bytes = static_cast<std::uint8_t*>(into);
        while (count > 0) {
            // Each call carries its own offset, split into two 32-bit halves, so no read depends
            // on where an earlier one left the file position.
            OVERLAPPED place{};
            place.Offset = static_cast<DWORD>(offset);
            place.OffsetHigh = static_cast<DWORD>(offset >> 32);
            DWORD read = 0;
            if (!::ReadFile(file_.Get(), bytes, static_cast<DWORD>(std::min(count, MaxTransfer)), &read, &place)) {
                // Given an OVERLAPPED, ReadFile reports the end of the file as this error rather
                // than as success with 0 bytes; both end as ErrorShortRead.
                if (::GetLastError() != ERROR_HANDLE_EOF) {
                    throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::ReplacementRead);
                }
                read = 0;
            }
            if (read == 0) throw RuntimeFailure(ErrorShortRead, FailurePoint::ReplacementRead);
            bytes += read;
            offset += read;
            count -= read;
        }
    }

private:
    crateling::Handle file_;
};

// unique_ptr needs the complete Handle to destroy it, so these members are defined below that
// class.
FolderFile::FolderFile(std::unique_ptr<Handle> handle) noexcept : handle_(std::move(handle)) {}
FolderFile::FolderFile(FolderFile&&) noexcept = default;
FolderFile& FolderFile::operator=(FolderFile&&) noexcept = default;
FolderFile::~FolderFile() = default;
void FolderFile::ReadAt(std::uint64_t offset, void* into, std::size_t count) const {
    handle_->ReadAt(offset, into, count);
}

FilesFolder::FilesFolder(const std::filesystem::path& folder) {
    // The folder named on the command line is the user's choice, link or not.
    Handle held = HoldFolder(folder, 0);
    if (!held.IsOpen()) throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::FilesFolderOpen);
    root_ = std::make_unique<Root>(folder, std::move(held));
}
FilesFolder::FilesFolder(FilesFolder&&) noexcept = default;
FilesFolder& FilesFolder::operator=(FilesFolder&&) noexcept = default;
FilesFolder::~FilesFolder() = default;

std::vector<FolderItem> FilesFolder::List() const {
    std::vector<FolderItem> items;
    Walk(root_->Path(), "", 0, items);
    return items;
}

// For "a/b/c.mes" the loop opens and checks a, then a/b, and c.mes is opened last; a path without
// "/" skips the loop.
FolderFile FilesFolder::Open(const std::string& path, std::uint64_t size) const {
    std::vector<Handle> held;  // every folder on the way, until the file is open
    std::filesystem::path at = root_->Path();
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        at /= platform::PathFromUtf8(std::string_view(path).substr(start, slash - start));
        Handle folder = HoldFolder(at, FILE_FLAG_OPEN_REPARSE_POINT);
        if (!folder.IsOpen()) throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::ReplacementOpen);
        // A folder swapped for a link since it was listed.
        if (!IsPlainFolder(folder)) throw RuntimeFailure(EIO, FailurePoint::ReplacementChanged);
        held.push_back(std::move(folder));
        start = slash + 1;
    }
    at /= platform::PathFromUtf8(std::string_view(path).substr(start));
    // Sharing only reads makes other opens for writing or deleting fail while this handle is open,
    // so the size compared below still holds when the file is read. It also makes this open fail
    // when a writer already has the file.
    crateling::Handle file(::CreateFileW(at.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen()) throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::ReplacementOpen);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.Get(), &info)) {
        throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::ReplacementOpen);
    }
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK || IsReparsePoint(info.dwFileAttributes) ||
        IsDirectory(info.dwFileAttributes)) {
        throw RuntimeFailure(EIO, FailurePoint::ReplacementChanged);
    }
    if ((std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow) != size) {
        throw RuntimeFailure(EAGAIN, FailurePoint::ReplacementChanged);
    }
    return FolderFile(std::make_unique<FolderFile::Handle>(std::move(file)));
}

// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so a failed query must be
// ruled out first. A link to a folder has the directory bit itself and counts as one.
bool IsFolder(const std::filesystem::path& path) noexcept {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && IsDirectory(attributes);
}

bool NameTaken(const std::filesystem::path& path) noexcept {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int MakeFolder(const std::filesystem::path& path) noexcept {
    return ::CreateDirectoryW(path.c_str(), nullptr) ? 0 : platform::LastErrorNumber();
}

// Without FILE_FLAG_OPEN_REPARSE_POINT links are followed, so a file and a link to it give the
// same identity. Backup semantics let the path be a folder.
std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) noexcept {
    const Handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace crateling
