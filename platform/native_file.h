#pragma once
// One open file of the operating system and the few calls the programs make on
// it. Each call returns 0 or an error number. Error numbers are errno values on
// every platform (Windows' own codes are translated), so that reports and exit
// codes read alike everywhere; callers raise their own exceptions from them.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

class StagingFolder;

class NativeFile {
public:
    NativeFile() noexcept = default;
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;
    // Closes a file still open; a failure to do so has no one to tell.
    ~NativeFile();

    bool IsOpen() const noexcept;

    // Opens an existing regular file read-only, in binary, without waiting for
    // a writer (a FIFO) or a device. A folder fails with EISDIR; a FIFO, a
    // device or a socket with EIO: none of them is a file to read.
    [[nodiscard]] int OpenForReading(const std::filesystem::path& path) noexcept;
    // Creates a file, or empties an existing one, for writing in binary. On
    // Windows others may delete it meanwhile, as the interrupt cleanup does.
    [[nodiscard]] int CreateForWriting(const std::filesystem::path& path) noexcept;
    // Creates the file `name` in `folder`, new: anything that holds the name
    // already (a file, a link, a FIFO) fails with EEXIST and is never opened.
    // `readable` also lets it be read back. On Windows others may delete it
    // meanwhile, as the interrupt cleanup does.
    [[nodiscard]] int CreateNew(const StagingFolder& folder, const std::filesystem::path& name, bool readable) noexcept;

    [[nodiscard]] int Size(std::uint64_t& size) const noexcept;
    // Reads up to `count` bytes at `offset` without moving any shared position;
    // `got` is 0 at the end of the file. A negative offset fails with EINVAL.
    [[nodiscard]] int ReadAt(void* destination, std::size_t count, std::int64_t offset,
                             std::size_t& got) const noexcept;
    // Writes up to `count` bytes after those written before; `put` may be less.
    [[nodiscard]] int Write(const void* source, std::size_t count, std::size_t& put) noexcept;
    // Writes up to `count` bytes at `offset`; `put` may be less. On Windows it
    // moves the handle's own position, so a file is written either this way
    // or by Write, not both. An offset past the largest file fails with EFBIG.
    [[nodiscard]] int WriteAt(const void* source, std::size_t count, std::uint64_t offset, std::size_t& put) noexcept;
    // Closes the file, which is closed whatever the result.
    [[nodiscard]] int Close() noexcept;
    // Hands the open file over as a C runtime descriptor placed at the file's
    // start, for a library that reads through one (zlib): the file checked
    // when it was opened is the one read, whatever its name points to by then.
    // The caller owns the descriptor; this object is closed either way.
    [[nodiscard]] int ReleaseAsDescriptor(int& descriptor) noexcept;

private:
    static constexpr std::intptr_t NoHandle = -1;
    std::intptr_t handle_ = NoHandle;  // a descriptor or a HANDLE
};

// Writes all `count` bytes, continuing writes that store part of them; a write
// that stores nothing fails with ENOSPC. Returns 0 or the error number.
[[nodiscard]] int WriteAll(NativeFile& file, const void* source, std::size_t count) noexcept;
// The same with positioned writes from `offset` on.
[[nodiscard]] int WriteAllAt(NativeFile& file, const void* source, std::size_t count, std::uint64_t offset) noexcept;

// Renames `from` over `to`, replacing a file there in one step. Returns 0 or
// the error number; a folder at `to` fails with EISDIR.
[[nodiscard]] int RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;
// 0 when `path` is absent or may be written; EACCES (or EROFS) for a file its
// owner has made read-only, which a rename over it would replace all the same.
[[nodiscard]] int CheckReplaceable(const std::filesystem::path& path) noexcept;
// Removes a file; returns 0 or the error number.
[[nodiscard]] int RemoveFile(const std::filesystem::path& path) noexcept;
// Closes a descriptor from ReleaseAsDescriptor that no library took over.
void CloseDescriptor(int descriptor) noexcept;

}  // namespace platform
