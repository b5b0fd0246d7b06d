#include "platform/folder_listing.h"

#include <windows.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/file_error.h"
#include "platform/folder_tree.h"
#include "platform/windows/utf8_text.h"
#include "platform/windows/windows_error.h"

namespace platform {

namespace {

struct FindCloser {
    void operator()(HANDLE find) const { ::FindClose(find); }
};

}  // namespace

std::vector<std::string> ListFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    // The long names only: the search pattern "*" is matched by the caller.
    const HANDLE first = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                            nullptr, 0);
    if (first == INVALID_HANDLE_VALUE) return names;
    const std::unique_ptr<void, FindCloser> search(first);
    // The opening call has already filled `found` with the first entry, so the body runs before
    // FindNextFileW overwrites it.
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
    } while (::FindNextFileW(first, &found));
    return names;
}

std::vector<FolderEntry> ListFolderEntries(const std::filesystem::path& folder) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found{};
    const HANDLE first = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                            nullptr, 0);
    if (first == INVALID_HANDLE_VALUE) return entries;
    const std::unique_ptr<void, FindCloser> search(first);
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // The attributes are the entry's own: a junction or a folder's
        // symbolic link is a folder with a reparse point.
        const DWORD attributes = found.dwFileAttributes;
        EntryKind kind = EntryKind::Other;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::FolderLink : EntryKind::Folder;
        entries.push_back({Utf8FromWide(name), kind});
    } while (::FindNextFileW(first, &found));
    return entries;
}

void RequireFolder(const std::filesystem::path& folder) {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int error = LastErrorNumber();
        throw FileError("open", folder, error == ENOENT || error == 0 ? ENOENT : error);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) throw FileError("open", folder, ENOTDIR);
}

void EnsureFolder(const std::filesystem::path& folder) {
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return;
    // Taken before GetFileAttributesW, which can replace the thread's last error.
    const int error = LastErrorNumber();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // A folder that is already there counts as success, even if another process made it a
        // moment ago.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
        throw FileError("create", folder, ENOTDIR);
    }
    // One level is made per call: a missing parent ends here with ENOENT.
    throw FileError("create", folder, error);
}

StagingFolder OpenFolderInTree(const std::filesystem::path& root, std::string_view relativeFolder,
                               const std::filesystem::path& target) {
    EnsureFoldersInTree(root, relativeFolder);
    StagingFolder staging;
    if (const int error = staging.Open(PathInTree(root, relativeFolder)); error != 0)
        throw FileError("create", target, error);
    return staging;
}

void EnsureFolderNotLink(const std::filesystem::path& folder) {
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return;
    const int error = LastErrorNumber();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) throw FileError("create", folder, ELOOP);
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
        throw FileError("create", folder, ENOTDIR);
    }
    throw FileError("create", folder, error);
}

}  // namespace platform
