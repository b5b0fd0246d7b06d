#pragma once
// Scrivolt's output file: a StagedFile beside its target ("NAME.~PID-N.part"),
// renamed over the target only when complete and closed, so that a failure, a
// full disk or an interrupt leaves the target as it was (or absent), never
// half written. Failures raise FileError naming the target.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/staged_file.h"

namespace platform {

class TemporaryOutput {
public:
    // Creates the temporary file; a failure names the target.
    explicit TemporaryOutput(std::filesystem::path target);
    // The same in `folder`, opened already (by OpenFolderInTree): the file
    // goes there whatever the target's path leads to meanwhile.
    TemporaryOutput(std::filesystem::path target, StagingFolder folder);
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::filesystem::path& Target() const noexcept { return target_; }
    // Where the bytes are now, until the output is put in place.
    std::filesystem::path TemporaryPath() const { return target_.parent_path() / staged_.TemporaryName(); }

    // Writes at `offset`: every writer keeps its own place, so that a part
    // may be written again or copied in later.
    void WriteAt(std::uint64_t offset, const void* source, std::size_t count);
    // Closes the temporary file, before it is put in place.
    void Close();
    // Renames the target to `backup`, a name beside it, in the output's folder.
    [[nodiscard]] int RenameTargetTo(const std::filesystem::path& backup) const noexcept;
    // Closes the output if still open and renames it over the target.
    void Commit();
    // Closes and removes the output now, leaving the target as it is.
    void Discard() noexcept { staged_.Discard(); }

private:
    std::filesystem::path target_;
    StagedFile staged_;  // removed, unless put in place, when the output goes
};

}  // namespace platform
