/*
 * Builds an output under a temporary name and moves it over the target on Commit. The constructor
 * registers the name and creates the file, WriteAt fills it, and Commit closes and renames. Until
 * settled_ is set, the destructor removes the temporary file.
 */
#include "platform/temporary_output.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file_error.h"

namespace platform {

namespace {

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    std::filesystem::path name = target;
    // Appends to the name without a separator: "a.bin" becomes "a.bin.~part" in the same folder.
    name += ".~part";
    return name;
}

}  // namespace

// The members are initialised in declaration order: temporary_ needs target_, and the name is
// registered before the file exists.
TemporaryOutput::TemporaryOutput(std::filesystem::path target)
    : target_(std::move(target)),
      temporary_(TemporaryBeside(target_)),
      registration_(std::filesystem::absolute(temporary_)) {
    // A read-only target stays protected, as when it was opened for writing in place.
    if (const int error = CheckReplaceable(target_); error != 0) throw FileError("create", target_, error);
    int error = 0;
    {
        const TemporaryCreation creating;
        error = file_.CreateForWriting(temporary_);
    }
    if (error != 0) throw FileError("create", target_, error);
}

TemporaryOutput::~TemporaryOutput() { Discard(); }

void TemporaryOutput::Discard() noexcept {
    if (settled_) return;
    if (file_.IsOpen()) (void)file_.Close();
    (void)RemoveFile(temporary_);
    settled_ = true;
}

void TemporaryOutput::WriteAt(std::uint64_t offset, const void* source, std::size_t count) {
    if (const int error = WriteAllAt(file_, source, count, offset); error != 0) throw FileError("write", target_, error);
}

void TemporaryOutput::Close() {
    if (!file_.IsOpen()) return;
    if (const int error = file_.Close(); error != 0) throw FileError("close", target_, error);
}

void TemporaryOutput::Commit() {
    // Closed first, so that an error reported by the close throws while the target is still
    // untouched.
    Close();
    if (const int error = RenameOver(temporary_, target_); error != 0) throw FileError("replace", target_, error);
    // Set only after the rename succeeded; a failed one leaves the removal to Discard.
    settled_ = true;
}

}  // namespace platform
