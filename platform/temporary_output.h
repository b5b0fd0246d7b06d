#pragma once
// An output file written beside its target under a temporary name and renamed
// over the target only when complete and closed: a failure, a full disk or an
// interrupt leaves the target as it was (or absent), never half written. The
// temporary name ("NAME.~part") matches none of the batches' patterns.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/interrupt_cleanup.h"
#include "platform/native_file.h"

namespace platform {

class TemporaryOutput {
public:
    // Creates the temporary file; a failure names the target.
    explicit TemporaryOutput(std::filesystem::path target);
    // An output not put in place is removed.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::filesystem::path& Target() const noexcept { return target_; }

    // Writes at `offset`: every writer keeps its own place, so that a part
    // may be written again or copied in later.
    void WriteAt(std::uint64_t offset, const void* source, std::size_t count);
    // Closes the temporary file, before it is put in place.
    void Close();
    // Closes the output if still open and renames it over the target.
    void Commit();
    // Closes and removes the output now, leaving the target as it is.
    void Discard() noexcept;

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    TemporaryRegistration registration_;
    NativeFile file_;
    bool settled_ = false;  // put in place or removed
};

}  // namespace platform
