#pragma once
// Whether a file being written differs from the file it will replace, found
// as it is written: each block is compared with the target's bytes at the same
// place, so that the new file need not be read back. Once a difference is
// found the target is no longer read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/native_file.h"
#include "platform/temporary_output.h"

namespace platform {

class TargetComparison {
public:
    // Opens the target, if there is one; an error other than its absence is
    // an input/output error naming it. `scratch`, when given, is room for
    // reading the target (ScratchSize bytes) that the caller keeps from file
    // to file; otherwise the comparison takes its own.
    explicit TargetComparison(const std::filesystem::path& target, std::unique_ptr<char[]> scratch = nullptr);

    static constexpr std::size_t ScratchSize = 256 * 1024;

    // The next `count` bytes of the new file.
    void Compare(const void* data, std::size_t count);
    // True while the target exists and every byte compared matched its own.
    bool SameSoFar() const noexcept { return exists_ && same_; }
    // True when the target exists and its bytes differ from all those compared.
    bool Differs();
    // For a writer that compares out of order: whether the target exists and
    // holds `data` at `offset`, and whether it is `size` bytes long. Neither
    // changes what Compare found.
    bool Holds(std::uint64_t offset, const void* data, std::size_t count);
    bool HasSize(std::uint64_t size);

    // Copies the target's first `count` bytes into `output`, at its start:
    // bytes that matched, so that a writer may leave them unwritten until the
    // target turns out to differ after all. Before Release.
    void CopyMatchedInto(TemporaryOutput& output, std::uint64_t count);
    // Closes the target once nothing more is read from it, so that it may be
    // renamed (Windows renames no open file).
    void Release() noexcept;
    // The room for reading, handed back once the comparison is over; none
    // when it never had any.
    std::unique_ptr<char[]> ReleaseScratch() noexcept { return std::move(scratch_); }

private:
    std::filesystem::path target_;
    NativeFile previous_;
    bool exists_ = false;
    bool same_ = true;
    std::uint64_t compared_ = 0;
    std::unique_ptr<char[]> scratch_;
};

}  // namespace platform
