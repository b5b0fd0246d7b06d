#pragma once
// The archives Crateling reads: opened read-only and read at given offsets.
// Every failed step raises RuntimeFailure at the caller's FailurePoint.
// Output files are OutputTarget's (unpacker/output_target.h).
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
    // The open file as a C runtime descriptor at its start, owned by the
    // caller from then on; nothing when it cannot be handed over.
    std::optional<int> ReleaseAsDescriptor();

private:
    explicit ArchiveFile(platform::NativeFile file) : file_(std::move(file)) {}
    platform::NativeFile file_;
};

}  // namespace crateling
