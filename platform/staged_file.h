#pragma once
// The one way every program writes a file: under a temporary name beside its
// target, created new (never opened through a link, a FIFO or a device that
// holds the name: such a name is passed over for the next), registered for
// removal on interrupt, and renamed over the target only when whole. The
// temporary's name carries the process's number and steps past names taken,
// so that two programs, or two jobs of one, never share one.
//
// Calls return 0 or an error number, as NativeFile's do; the callers raise
// their own exceptions from them.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/interrupt_cleanup.h"
#include "platform/native_file.h"

namespace platform {

// The folder where a staged file and its target live. On POSIX it is held
// open, and names are looked up in it whatever its path leads to meanwhile.
class StagingFolder {
public:
    StagingFolder() noexcept = default;
    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&& other) noexcept;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();

    // Opens `folder` by its name (the current folder when empty).
    [[nodiscard]] int Open(const std::filesystem::path& folder) noexcept;
#ifndef _WIN32
    // A folder the caller holds open already and keeps open while this is
    // used (a walk that refused links on the way); `path` names it.
    [[nodiscard]] int Borrow(int descriptor, const std::filesystem::path& path) noexcept;
    // The same for a folder the caller opened and hands over: closed with this.
    [[nodiscard]] int Adopt(int descriptor, const std::filesystem::path& path) noexcept;
    int Descriptor() const noexcept { return descriptor_; }
#endif
    // The folder as given, and in full for the interrupt handler.
    const std::filesystem::path& Path() const noexcept { return path_; }
    const std::filesystem::path& Absolute() const noexcept { return absolute_; }

    // Renames `from` over `to`, both names in this folder.
    [[nodiscard]] int RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) const noexcept;
    [[nodiscard]] int Remove(const std::filesystem::path& name) const noexcept;

private:
    [[nodiscard]] int NameAbsolute() noexcept;

    std::filesystem::path path_;
    std::filesystem::path absolute_;
#ifndef _WIN32
    int descriptor_ = -1;
    bool owned_ = false;
#endif
};

// The temporary's file name for a target named `target` (a file name), made
// by process `process` at its attempt `serial`.
using TemporaryNaming = std::filesystem::path (*)(const std::filesystem::path& target, std::uint64_t process,
                                                  std::uint64_t serial);

// "NAME.~PID-N.part": no batch's pattern matches it, and it sorts beside its target.
std::filesystem::path BesideTarget(const std::filesystem::path& target, std::uint64_t process, std::uint64_t serial);

// This process's number, as the temporaries' names carry it.
std::uint64_t CurrentProcessNumber() noexcept;

enum class StagedAccess { Write, ReadWrite };

class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // A file not put in place is removed.
    ~StagedFile();

    // Creates the temporary file for `target` (a name in `folder`).
    [[nodiscard]] int Create(StagingFolder folder, std::filesystem::path target, TemporaryNaming naming,
                             StagedAccess access = StagedAccess::Write);

    NativeFile& File() noexcept { return file_; }
    const NativeFile& File() const noexcept { return file_; }
    const StagingFolder& Folder() const noexcept { return folder_; }
    const std::filesystem::path& TemporaryName() const noexcept { return temporary_; }

    // Closes the temporary file, before it is put in place.
    [[nodiscard]] int Close() noexcept;
    // Closes it if still open and renames it over the target.
    [[nodiscard]] int Commit() noexcept;
    // Closes and removes it now, leaving the target as it is.
    void Discard() noexcept;

private:
    StagingFolder folder_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::optional<TemporaryRegistration> registration_;
    NativeFile file_;
    bool created_ = false;
    bool settled_ = false;  // put in place or removed
};

}  // namespace platform
