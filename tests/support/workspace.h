#pragma once
// A temporary working folder with src, txt and dst, removed when the test ends.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

class Workspace {
public:
    // Creates a fresh folder; `withFolders` also creates src, txt and dst.
    explicit Workspace(bool withFolders = true);
    // The same, with the working folder named `folderName` (UTF-8) inside a
    // fresh one, for names with spaces and letters beyond ASCII.
    Workspace(std::string_view folderName, bool withFolders);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const std::filesystem::path& Root() const noexcept { return root_; }
    // The working folder's name in UTF-8, as a program takes it in its arguments.
    std::string RootUtf8() const;
    // `relative` is UTF-8 with "/" between folders.
    std::filesystem::path Path(std::string_view relative) const;

    void WriteFile(std::string_view relative, const Bytes& bytes) const;
    void WriteText(std::string_view relative, std::string_view text) const;
    Bytes ReadFile(std::string_view relative) const;
    std::string ReadText(std::string_view relative) const;
    // Every file of the folder `relative`, by name (UTF-8).
    std::map<std::string, Bytes> ReadFolder(std::string_view relative) const;
    bool Exists(std::string_view relative) const;

private:
    std::filesystem::path outer_;  // what the destructor removes
    std::filesystem::path root_;
};

// The path in UTF-8 with "/" between folders, on every platform.
std::string GenericUtf8(const std::filesystem::path& path);

// Bytes from a string of hexadecimal pairs, spaces ignored: "00 80 FF".
Bytes HexBytes(std::string_view pairs);
// Bytes shown as hexadecimal pairs, for failure messages.
std::string ToHex(const Bytes& bytes);

}  // namespace testing_support
