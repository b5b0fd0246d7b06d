#pragma once
// A file opened read-only for reading bytes at any position. Reads go through a
// read-ahead buffer, so many small reads cost few system calls.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/byte_source.h"
#include "platform/native_file.h"

namespace platform {

class InputFile final : public ByteSource {
public:
    // Opens an existing regular file; a folder fails with EISDIR.
    explicit InputFile(std::filesystem::path path);

    std::uint64_t Size() const override;
    void Seek(std::uint64_t position) override;
    std::uint64_t Position() const noexcept { return position_; }

    // Reads up to `count` bytes; fewer only at the end of the file.
    std::size_t ReadSome(void* destination, std::size_t count) override;
    // Reads exactly `count` bytes; a short read fails with EIO.
    void ReadExact(void* destination, std::size_t count);

    // Closes the file and reports a failure to do so.
    void Close();

    const std::filesystem::path& Path() const noexcept { return path_; }

private:
    bool Refill();
    std::size_t ReadDirect(std::byte* destination, std::size_t count);

    std::filesystem::path path_;
    NativeFile file_;
    std::uint64_t position_ = 0;
    std::vector<std::byte> buffer_;
    std::uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
    std::size_t bufferLength_ = 0;   // valid bytes in buffer_
};

// Reads a whole file into memory.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);

}  // namespace platform
