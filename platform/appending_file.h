#pragma once
// A file that is only ever added to, such as a log kept beside the work: each
// Append goes to the file's end in one call, with nothing held back in a
// buffer, so a program that ends abruptly loses nothing it already wrote.
// Calls return 0 or an errno value, as NativeFile's do.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

class AppendingFile {
public:
    AppendingFile() noexcept = default;
    AppendingFile(AppendingFile&& other) noexcept;
    AppendingFile& operator=(AppendingFile&& other) noexcept;
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;
    ~AppendingFile();

    bool IsOpen() const noexcept;
    // Opens `path` for appending, creating it when absent; `size` is what it
    // held before. Anything but a regular file (a folder, a FIFO) fails: a
    // folder with EISDIR, the rest with EIO, and a FIFO never makes it wait.
    [[nodiscard]] int Open(const std::filesystem::path& path, std::uint64_t& size) noexcept;
    // Adds all `count` bytes at the end; a write that stores nothing fails with ENOSPC.
    [[nodiscard]] int Append(const void* source, std::size_t count) noexcept;
    void Close() noexcept;

private:
    static constexpr std::intptr_t NoHandle = -1;
    std::intptr_t handle_ = NoHandle;  // a descriptor or a HANDLE
};

}  // namespace platform
