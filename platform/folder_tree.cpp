/*
 * Lists a folder tree as relative paths joined with "/", and takes such paths apart or turns them
 * back into file system paths. WalkFolderTree fills one FolderTree through the recursive WalkInto,
 * and TreeMatches filters its files by name. PathInTree and EnsureFoldersInTree both consume a
 * relative path part by part from the left; the second also creates each folder on the way.
 */
#include "platform/folder_tree.h"

#include <algorithm>

#include "platform/folder_listing.h"
#include "platform/folder_search.h"
#include "platform/utf8_path.h"

namespace platform {

namespace {

// `prefix` is empty or ends in "/", so that names can simply be appended to it.
void WalkInto(const std::filesystem::path& folder, const std::string& prefix, FolderTree& tree) {
    std::vector<FolderEntry> entries = ListFolderEntries(folder);
    // The system's listing order is unspecified, and both passes below rely on this sort for the
    // order of their results.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
    // Two passes put a folder's own entries before anything deeper: with a.txt, a folder b holding
    // c.txt, and z.txt, Files becomes a.txt, b, z.txt, b/c.txt.
    for (const FolderEntry& entry : entries) {
        if (entry.Kind != EntryKind::FolderLink) tree.Files.push_back(prefix + entry.Name);
    }
    for (const FolderEntry& entry : entries) {
        if (entry.Kind == EntryKind::FolderLink) tree.Links.push_back(prefix + entry.Name);
        else if (entry.Kind == EntryKind::Folder)
            WalkInto(folder / PathFromUtf8(entry.Name), prefix + entry.Name + "/", tree);
    }
}

}  // namespace

FolderTree WalkFolderTree(const std::filesystem::path& root) {
    FolderTree tree;
    WalkInto(root, "", tree);
    return tree;
}

std::vector<std::string> TreeMatches(const FolderTree& tree, std::string_view pattern) {
    std::vector<std::string> matches;
    for (const std::string& file : tree.Files) {
        // Only the last part is matched, so "*.txt" also takes files in deeper folders. A folder
        // whose name matches is returned too, since Files lists folders.
        if (MatchesWildcard(pattern, NameInTree(file))) matches.push_back(file);
    }
    return matches;
}

std::string_view NameInTree(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

std::string_view FolderInTree(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

std::filesystem::path PathInTree(const std::filesystem::path& root, std::string_view relative) {
    std::filesystem::path path = root;
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        // Without a slash, `slash` is npos and substr takes the whole rest, which is then the last
        // part.
        path /= PathFromUtf8(relative.substr(0, slash));
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    }
    return path;
}

void EnsureFoldersInTree(const std::filesystem::path& root, std::string_view relativeFolder) {
    std::filesystem::path path = root;
    while (!relativeFolder.empty()) {
        const std::size_t slash = relativeFolder.find('/');
        path /= PathFromUtf8(relativeFolder.substr(0, slash));
        // Parents come before children: "msg/jp" makes msg first, then msg/jp. A refusal raises an
        // error here and leaves the folders already made in place.
        EnsureFolderNotLink(path);
        relativeFolder = slash == std::string_view::npos ? std::string_view() : relativeFolder.substr(slash + 1);
    }
}

std::string SkippedLinkLine(std::string_view relative, std::string_view rootName) {
    return std::string(relative) + ": ссылка на другую папку пропущена; положите файлы в саму папку " +
           std::string(rootName);
}

bool IsPlainRelativePath(std::string_view relative) {
    // The backslash is refused on every platform, as Windows would take it for a separator and the
    // check by "/" below would miss the parts.
    if (relative.empty() || relative.find('\\') != std::string_view::npos) return false;
    // "C:..." names a drive (or its current folder) on Windows.
    const bool drive = relative.size() >= 2 && relative[1] == ':' &&
                       ((relative[0] >= 'A' && relative[0] <= 'Z') || (relative[0] >= 'a' && relative[0] <= 'z'));
    if (drive) return false;
    while (true) {
        const std::size_t slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        // The empty part covers a leading slash, a doubled one and a trailing one: "/a", "a//b"
        // and "a/" all fail here.
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        relative = relative.substr(slash + 1);
    }
}

}  // namespace platform
