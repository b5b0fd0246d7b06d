#pragma once
// The new msg.arc of pack: staged under a temporary name in OUT_DIR
// (~crateling-PID-N.part, a platform::StagedFile), read back
// through the same handle, and renamed over OUT_DIR/msg.arc only when whole,
// closed and checked. Until then an interrupt, a failure or a failed check
// removes it, and whatever OUT_DIR/msg.arc held stays.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace crateling {

// Throws RuntimeFailure at OutputCreate when `folder`/`name` cannot be
// replaced: a folder there is EISDIR, a read-only file EACCES; a link is
// replaced itself, never followed. Per platform.
void CheckPackTarget(const std::filesystem::path& folder, const std::string& name);

class PackOutput {
public:
    // Checks that `folder`/`name` may be replaced (a folder there is EISDIR,
    // a read-only file EACCES; a link is replaced itself, never followed),
    // then creates the temporary file. RuntimeFailure at OutputCreate.
    PackOutput(const std::filesystem::path& folder, std::string name);
    PackOutput(PackOutput&&) noexcept;
    PackOutput& operator=(PackOutput&&) noexcept;
    // Removes the temporary file unless it was renamed.
    ~PackOutput();

    // Writes bytes at `offset`; RuntimeFailure at OutputWrite (101 when
    // nothing is stored). WriteAt and ReadAt may be called from several
    // threads at once, each with a part of the file of its own.
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Reads exactly `size` bytes at `offset` of what was written; RuntimeFailure
    // at OutputReadBack (100 when short).
    void ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
    // Closes the file and renames it over the target; RuntimeFailure at
    // OutputClose or OutputRename.
    void Commit();

    class File;  // per platform

private:
    std::unique_ptr<File> file_;
};

}  // namespace crateling
