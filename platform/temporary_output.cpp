/*
 * Wraps a StagedFile so that its error numbers become FileError exceptions naming the target, not
 * the temporary file. Construction checks that the target may be replaced and then creates the
 * temporary file, WriteAt fills it by offset, and Commit closes it and renames it. RenameTargetTo
 * alone hands its error number back.
 */
#include "platform/temporary_output.h"

#include "platform/file_error.h"

namespace platform {

TemporaryOutput::TemporaryOutput(std::filesystem::path target) : target_(std::move(target)) {
    // A read-only target stays protected, as when it was opened for writing in place.
    if (const int error = CheckReplaceable(target_); error != 0) throw FileError("create", target_, error);
    StagingFolder folder;
    // A bare file name has an empty parent path, which Open takes as the current folder.
    int error = folder.Open(target_.parent_path());
    if (error == 0) error = staged_.Create(std::move(folder), target_.filename(), BesideTarget);
    if (error != 0) throw FileError("create", target_, error);
}

TemporaryOutput::TemporaryOutput(std::filesystem::path target, StagingFolder folder) : target_(std::move(target)) {
    if (const int error = CheckReplaceable(target_); error != 0) throw FileError("create", target_, error);
    if (const int error = staged_.Create(std::move(folder), target_.filename(), BesideTarget); error != 0)
        throw FileError("create", target_, error);
}

// Only the last part of `backup` counts; its folder is ignored.
int TemporaryOutput::RenameTargetTo(const std::filesystem::path& backup) const noexcept {
    return staged_.Folder().RenameOver(target_.filename(), backup.filename());
}

void TemporaryOutput::WriteAt(std::uint64_t offset, const void* source, std::size_t count) {
    if (const int error = WriteAllAt(staged_.File(), source, count, offset); error != 0) {
        throw FileError("write", target_, error);
    }
}

void TemporaryOutput::Close() {
    if (const int error = staged_.Close(); error != 0) throw FileError("close", target_, error);
}

void TemporaryOutput::Commit() {
    // Closed separately first, so that a failing close is reported as "close" and not as
    // "replace".
    Close();
    if (const int error = staged_.Commit(); error != 0) throw FileError("replace", target_, error);
}

}  // namespace platform
