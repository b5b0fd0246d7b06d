/*
 * Compares a new file, block by block, with the file it would replace. Compare advances through
 * the target in order and stops reading at the first difference; Differs then settles the result
 * by length. Holds and HasSize answer separate questions without touching that progress. All reads
 * of content share one scratch room, and read errors are thrown as FileError naming the target.
 */
#include "platform/target_comparison.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_error.h"

namespace platform {

TargetComparison::TargetComparison(const std::filesystem::path& target, std::unique_ptr<char[]> scratch)
    : target_(target), scratch_(std::move(scratch)) {
    if (const int error = previous_.OpenForReading(target_); error != 0) {
        // With exists_ left false, Compare reads nothing, and both SameSoFar and Differs answer
        // false.
        if (error == ENOENT) return;
        throw FileError("open", target_, error);
    }
    exists_ = true;
    // Not filled: only what is read into it is ever looked at, and pages never
    // read into are never touched.
    if (!scratch_) scratch_ = std::make_unique_for_overwrite<char[]>(ScratchSize);
}

void TargetComparison::Compare(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const char*>(data);
    // Takes the data in pieces of at most ScratchSize: 600 KiB is compared as 256, 256 and 88 KiB
    // if each read is full.
    while (same_ && exists_ && count > 0) {
        const std::size_t wanted = std::min(count, ScratchSize);
        std::size_t got = 0;
        if (const int error = previous_.ReadAt(scratch_.get(), wanted, static_cast<std::int64_t>(compared_), got);
            error != 0) {
            throw FileError("read", target_, error);
        }
        // Shorter, or other bytes: it differs, and nothing more need be read.
        same_ = got != 0 && std::memcmp(scratch_.get(), bytes, got) == 0;
        // A short read that matches is no difference yet. With a target of 10 bytes and 12 to
        // compare, the first read matches 10 and the next gets 0, which clears same_.
        compared_ += got;
        bytes += got;
        count -= got;
    }
}

// Belongs after the last Compare: called earlier, it finds the target longer than what was
// compared and clears same_ for good.
bool TargetComparison::Differs() {
    if (!exists_) return false;
    if (same_) {
        // Every byte written matched: the target differs only if it is longer.
        std::uint64_t size = 0;
        if (const int error = previous_.Size(size); error != 0) throw FileError("read", target_, error);
        // With 100 bytes compared and a target of 120, the sizes disagree and the files differ.
        same_ = size == compared_;
    }
    return !same_;
}

bool TargetComparison::Holds(std::uint64_t offset, const void* data, std::size_t count) {
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < count;) {
        // Not open means the target was absent or has been released.
        if (!previous_.IsOpen()) return false;
        const std::size_t wanted = std::min(count - done, ScratchSize);
        std::size_t got = 0;
        if (const int error = previous_.ReadAt(scratch_.get(), wanted, static_cast<std::int64_t>(offset + done), got);
            error != 0) {
            throw FileError("read", target_, error);
        }
        // Unlike in Compare, a read that comes back short counts as a mismatch at once.
        if (got != wanted || std::memcmp(scratch_.get(), bytes + done, got) != 0) return false;
        done += got;
    }
    // Reached with every byte matched, or with a count of 0, where only the target's existence
    // decides.
    return exists_;
}

bool TargetComparison::HasSize(std::uint64_t size) {
    if (!previous_.IsOpen()) return false;
    std::uint64_t actual = 0;
    if (const int error = previous_.Size(actual); error != 0) throw FileError("read", target_, error);
    return actual == size;
}

// Reads through previous_ into scratch_, so it must also run before ReleaseScratch.
void TargetComparison::CopyMatchedInto(TemporaryOutput& output, std::uint64_t count) {
    for (std::uint64_t copied = 0; copied < count;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, ScratchSize));
        std::size_t got = 0;
        if (const int error = previous_.ReadAt(scratch_.get(), wanted, static_cast<std::int64_t>(copied), got);
            error != 0) {
            throw FileError("read", target_, error);
        }
        // The bytes were there when compared: a target cut short meanwhile is an input/output error.
        if (got == 0) throw FileError("read", target_, EIO);
        // Advances by what was read, so a short read leaves no gap in the output.
        output.WriteAt(copied, scratch_.get(), got);
        copied += got;
    }
}

void TargetComparison::Release() noexcept {
    if (previous_.IsOpen()) (void)previous_.Close();
}

}  // namespace platform
