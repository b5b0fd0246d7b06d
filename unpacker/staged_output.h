#pragma once
// Crateling's side of the platform's one way to write a file (StagedFile):
// its temporary names, and its run-time error numbers and points for each
// step. The extraction and the pack both write through these.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/staged_file.h"

namespace crateling {

// "~crateling-PID-N.part" whatever the target: see TemporaryName.
std::filesystem::path StagedName(const std::filesystem::path& target, std::uint64_t process, std::uint64_t serial);

// Creates the temporary file for `target` in `folder`; RuntimeFailure at OutputCreate.
void CreateStaged(platform::StagedFile& staged, platform::StagingFolder folder, const std::filesystem::path& target,
                  platform::StagedAccess access);

// Writes all `size` bytes at `offset`; RuntimeFailure at OutputWrite (101
// when a write stores nothing).
void WriteStagedAt(platform::NativeFile& file, std::uint64_t offset, const void* data, std::size_t size);
// Reads exactly `size` bytes at `offset`; RuntimeFailure at OutputReadBack
// (100 when the file ends first).
void ReadStagedAt(const platform::NativeFile& file, std::uint64_t offset, void* data, std::size_t size);

// Closes the file and renames it over its target; RuntimeFailure at
// OutputClose or OutputRename.
void CommitStaged(platform::StagedFile& staged);

}  // namespace crateling
