#pragma once
// Where an entry is written: its folder, reached from the working folder one
// component at a time without following any link, and the file's name in it.
// The bytes go to a temporary file beside the target, renamed over it only
// when whole and closed, so the target holds its old bytes or all the new ones.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "unpacker/entry_name.h"

namespace crateling {

// Which file a name leads to: device and inode, or volume serial and file index.
struct FileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file that `name` in the working folder opens, links
// followed; nothing when there is no such file.
std::optional<FileIdentity> IdentityOf(const char* name) noexcept;

class OutputTarget;

// An entry that must not be written: a component on the way is a link, or
// the target exists and is anything but a regular file with one link.
struct UnsafeTarget {};
// A folder on the way cannot be opened, or a name cannot be looked up: the errno value.
struct TargetError {
    int Number;
};
// A folder on the way is missing and cannot be made, or a file stands where
// it should be: the errno value, and which of the path's Folders it is.
struct FolderFailure {
    int Number;
    std::size_t Folder;
};
using ResolvedTarget = std::variant<OutputTarget, UnsafeTarget, TargetError, FolderFailure>;

class OutputTarget {
public:
    // Finds the entry's place, making the folders on the way that are
    // missing (each as the rest: never through a link), and writes nothing
    // else. A target that is one of `inputs` is unsafe too, whatever name
    // leads to it.
    static ResolvedTarget Resolve(const EntryPath& path, std::span<const FileIdentity> inputs);

    OutputTarget(OutputTarget&&) noexcept;
    OutputTarget& operator=(OutputTarget&&) noexcept;
    ~OutputTarget();

    // Writes `size` bytes under a temporary name and renames the file over
    // the target. On failure the temporary file is gone and RuntimeFailure
    // names the step (OutputCreate, OutputWrite, OutputClose, OutputRename).
    void Write(const void* data, std::size_t size);

    class Place;  // the folder held open, per platform

private:
    explicit OutputTarget(std::unique_ptr<Place> place) noexcept;
    std::unique_ptr<Place> place_;
};

// The temporary file's name for process `process`, numbered `serial` to step
// past a name taken: it never matches "*.mes", "message_*.bin" or "*.txt".
std::string TemporaryName(std::uint64_t process, std::uint64_t serial);

}  // namespace crateling
