#pragma once
// A temporary working folder with src, txt and dst, removed when the test ends.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

class Workspace {
public:
    // Creates a fresh folder; `withFolders` also creates src, txt and dst.
    explicit Workspace(bool withFolders = true);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const std::filesystem::path& Root() const noexcept { return root_; }
    std::filesystem::path Path(std::string_view relative) const { return root_ / relative; }

    void WriteFile(std::string_view relative, const Bytes& bytes) const;
    void WriteText(std::string_view relative, std::string_view text) const;
    Bytes ReadFile(std::string_view relative) const;
    std::string ReadText(std::string_view relative) const;
    bool Exists(std::string_view relative) const;

private:
    std::filesystem::path root_;
};

// Bytes from a string of hexadecimal pairs, spaces ignored: "00 80 FF".
Bytes HexBytes(std::string_view pairs);
// Bytes shown as hexadecimal pairs, for failure messages.
std::string ToHex(const Bytes& bytes);

}  // namespace testing_support
