#pragma once
// The two kinds of file Crateling handles: archives opened read-only and read
// at given offsets, and output files created and written in whole blocks.
// Every failed step raises RuntimeFailure at the caller's FailurePoint.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/native_file.h"
#include "unpacker/failure.h"

namespace crateling {

class ArchiveFile {
public:
    // Opens an existing file for reading only; nothing when it cannot be
    // opened or is a folder (the caller names that failure).
    static std::optional<ArchiveFile> Open(const std::filesystem::path& path);

    std::uint64_t Size(FailurePoint point) const;
    // Reads exactly `count` bytes at `offset`; fewer is error 100.
    void ReadAt(void* destination, std::size_t count, std::int64_t offset, FailurePoint point) const;
    void Close(FailurePoint point);

private:
    explicit ArchiveFile(platform::NativeFile file) : file_(std::move(file)) {}
    platform::NativeFile file_;
};

class CreatedFile {
public:
    // Creates the file or replaces an existing one.
    CreatedFile(const std::filesystem::path& path, FailurePoint point);

    // Writes all `count` bytes; a write that stores nothing is error 101.
    void WriteAll(const void* source, std::size_t count, FailurePoint point);
    void Close(FailurePoint point);

private:
    platform::NativeFile file_;
};

}  // namespace crateling
