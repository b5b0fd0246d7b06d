/*
 * Gives a test its own folder on disk and lets it read and write files there by relative UTF-8
 * names. The constructors claim a unique outer folder and the destructor deletes it with all its
 * contents, so files last only as long as the object. The text and whole-folder calls go through
 * WriteFile and ReadFile, which place names under the root with Path. The free functions turn
 * paths into portable text, and bytes into hexadecimal and back.
 */
#include "tests/support/workspace.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/utf8_path.h"
#include "tests/support/temporary_folder.h"

namespace testing_support {

Workspace::Workspace(bool withFolders) : outer_(CreateUniqueFolder("scrivolt-test-")), root_(outer_) {
    if (withFolders) {
        for (const char* folder : {"src", "txt", "dst"}) std::filesystem::create_directory(root_ / folder);
    }
}

// root_ is built from outer_, so outer_ must stay declared first in the class. Here they differ:
// deleting outer_ takes the named folder along.
Workspace::Workspace(std::string_view folderName, bool withFolders)
    : outer_(CreateUniqueFolder("scrivolt-test-")), root_(outer_ / platform::PathFromUtf8(folderName)) {
    std::filesystem::create_directory(root_);
    if (withFolders) {
        for (const char* folder : {"src", "txt", "dst"}) std::filesystem::create_directory(root_ / folder);
    }
}

Workspace::~Workspace() {
    // A destructor must not throw, so failures land in this code and are dropped; a failed step
    // turns the iterator into the end one, and removal is still tried.
    std::error_code ignored;
    // Restore write access first so that tests that take it away still clean up.
    for (auto it = std::filesystem::recursive_directory_iterator(outer_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Rights are added before increment enters a folder, so one that a test made unreadable
        // can be opened again.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(outer_, ignored);
}

std::string Workspace::RootUtf8() const { return platform::PathToUtf8(root_); }

std::filesystem::path Workspace::Path(std::string_view relative) const {
    // The name must not be absolute, or the / operator would discard root_. On Windows
    // make_preferred turns "/" into backslashes.
    return root_ / platform::PathFromUtf8(relative).make_preferred();
}

// Replaces an existing file but creates no folders, so the parent must exist; a failed open is
// caught by the check after the write.
void Workspace::WriteFile(std::string_view relative, const Bytes& bytes) const {
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write test file");
}

void Workspace::WriteText(std::string_view relative, std::string_view text) const {
    WriteFile(relative, Bytes(text.begin(), text.end()));
}

Bytes Workspace::ReadFile(std::string_view relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read test file " + std::string(relative));
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Workspace::ReadText(std::string_view relative) const {
    const Bytes bytes = ReadFile(relative);
    return std::string(bytes.begin(), bytes.end());
}

std::map<std::string, Bytes> Workspace::ReadFolder(std::string_view relative) const {
    std::map<std::string, Bytes> files;
    // Looks at one level only and reads each entry as a file. The map orders results by name,
    // whatever order the system lists them in.
    for (const auto& entry : std::filesystem::directory_iterator(Path(relative))) {
        const std::string name = GenericUtf8(entry.path().filename());
        files[name] = ReadFile(std::string(relative) + "/" + name);
    }
    return files;
}

bool Workspace::Exists(std::string_view relative) const { return std::filesystem::exists(Path(relative)); }

std::string GenericUtf8(const std::filesystem::path& path) {
    // The generic form in the path's own character type: no narrow conversion.
    return platform::PathToUtf8(std::filesystem::path(path.generic_string<std::filesystem::path::value_type>()));
}

Bytes HexBytes(std::string_view pairs) {
    Bytes bytes;
    // The first digit of a pair waits here, and -1 means none is waiting. For "2A", 2 waits, then
    // 2 * 16 + 10 gives 42. Skipped characters do not end a pair, so "2 A" gives the same byte.
    int high = -1;
    for (const char c : pairs) {
        int value;
        if (c >= '0' && c <= '9') value = c - '0';
        else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
        else continue;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd number of hex digits");
    return bytes;
}

std::string ToHex(const Bytes& bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) text += ' ';
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace testing_support
