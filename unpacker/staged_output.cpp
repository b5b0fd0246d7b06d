/*
 * Runs the steps of a staged write and turns each platform error code into a RuntimeFailure that
 * names the step. A caller creates the file, writes and perhaps reads back at explicit offsets,
 * and commits last.
 */
#include "unpacker/staged_output.h"

#include "platform/utf8_path.h"
#include "unpacker/failure.h"
#include "unpacker/output_target.h"

namespace crateling {

// The target is ignored; the parameter is there because Create is handed this function to make its
// names.
std::filesystem::path StagedName(const std::filesystem::path&, std::uint64_t process, std::uint64_t serial) {
    return platform::PathFromUtf8(TemporaryName(process, serial));
}

void CreateStaged(platform::StagedFile& staged, platform::StagingFolder folder, const std::filesystem::path& target,
                  platform::StagedAccess access) {
    if (const int error = staged.Create(std::move(folder), target, StagedName, access); error != 0) {
        throw RuntimeFailure(error, FailurePoint::OutputCreate);
    }
}

void WriteStagedAt(platform::NativeFile& file, std::uint64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // One call may store only part: if 6 of 10 bytes go in, the next call writes 4 at offset + 6.
    // A size of zero writes nothing.
    while (size > 0) {
        std::size_t put = 0;
        if (const int error = file.WriteAt(bytes, size, offset, put); error != 0) {
            throw RuntimeFailure(error, FailurePoint::OutputWrite);
        }
        // Without this check, a write that reports neither error nor progress would repeat
        // forever.
        if (put == 0) throw RuntimeFailure(ErrorShortWrite, FailurePoint::OutputWrite);
        bytes += put;
        offset += put;
        size -= put;
    }
}

void ReadStagedAt(const platform::NativeFile& file, std::uint64_t offset, void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        std::size_t got = 0;
        if (const int error = file.ReadAt(bytes, size, static_cast<std::int64_t>(offset), got); error != 0) {
            throw RuntimeFailure(error, FailurePoint::OutputReadBack);
        }
        if (got == 0) throw RuntimeFailure(ErrorShortRead, FailurePoint::OutputReadBack);
        bytes += got;
        offset += got;
        size -= got;
    }
}

void CommitStaged(platform::StagedFile& staged) {
    // Closing comes first because a late write error can surface there; the throw then keeps the
    // incomplete file from being renamed over the target.
    if (const int error = staged.Close(); error != 0) throw RuntimeFailure(error, FailurePoint::OutputClose);
    if (const int error = staged.Commit(); error != 0) throw RuntimeFailure(error, FailurePoint::OutputRename);
}

}  // namespace crateling
