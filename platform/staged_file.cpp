/*
 * Takes a file from a temporary name to its place over the target. Create tries numbered names
 * until one is new, Commit closes and renames, and Discard, which the destructor also runs,
 * removes what was not put in place. Once settled_ is set, Discard does nothing, and nothing
 * clears it again, so one StagedFile serves one target.
 */
#include "platform/staged_file.h"

#include <cerrno>
#include <string>
#include <system_error>

namespace platform {

namespace {
// Names passed over before giving up: only names planted on purpose are taken.
constexpr std::uint64_t MaxAttempts = 4096;
}  // namespace

// For target notes.txt, process 812 and serial 0 this gives notes.txt.~812-0.part; if that name is
// taken, Create asks again with serial 1.
std::filesystem::path BesideTarget(const std::filesystem::path& target, std::uint64_t process, std::uint64_t serial) {
    std::filesystem::path name = target;
    name += ".~" + std::to_string(process) + "-" + std::to_string(serial) + ".part";
    return name;
}

int StagingFolder::NameAbsolute() noexcept {
    try {
        std::error_code error;
        absolute_ = std::filesystem::absolute(path_.empty() ? std::filesystem::path(".") : path_, error);
        return error ? error.value() : 0;
    } catch (...) {
        return ENOMEM;
    }
}

StagedFile::~StagedFile() { Discard(); }

int StagedFile::Create(StagingFolder folder, std::filesystem::path target, TemporaryNaming naming, StagedAccess access) {
    folder_ = std::move(folder);
    target_ = std::move(target);
    static const std::uint64_t process = CurrentProcessNumber();
    for (std::uint64_t attempt = 0; attempt < MaxAttempts; ++attempt) {
        temporary_ = naming(target_, process, attempt);
        // Registered before it exists, so that no interrupt finds it unregistered.
        registration_.emplace(folder_.Absolute() / temporary_);
        int error = 0;
        {
            const TemporaryCreation creating;
            error = file_.CreateNew(folder_, temporary_, access == StagedAccess::ReadWrite);
        }
        if (error == 0) {
            created_ = true;
            return 0;
        }
        // This name was not created here and may be another file's, so it must not stay registered
        // for removal.
        registration_.reset();
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

int StagedFile::Close() noexcept { return file_.IsOpen() ? file_.Close() : 0; }

int StagedFile::Commit() noexcept {
    if (const int error = Close(); error != 0) return error;
    // A failed rename leaves settled_ false, so Discard still removes the temporary file.
    if (const int error = folder_.RenameOver(temporary_, target_); error != 0) return error;
    settled_ = true;
    registration_.reset();
    return 0;
}

void StagedFile::Discard() noexcept {
    if (settled_) return;
    if (file_.IsOpen()) (void)file_.Close();
    // After a failed Create, temporary_ may name a file that belongs to someone else; created_
    // keeps it from being deleted.
    if (created_) (void)folder_.Remove(temporary_);
    registration_.reset();
    settled_ = true;
}

}  // namespace platform
