/*
 * Reads an archive through a platform file whose calls return error numbers: Open and
 * ReleaseAsDescriptor turn a failure into an empty optional, the other methods into a
 * RuntimeFailure at the caller's point.
 */
#include "unpacker/raw_file.h"

namespace crateling {

namespace {

void Check(int error, FailurePoint point) {
    if (error != 0) throw RuntimeFailure(error, point);
}

}  // namespace

std::optional<ArchiveFile> ArchiveFile::Open(const std::filesystem::path& path) {
    platform::NativeFile file;
    // A folder of that name is no archive: opening it as a file fails.
    if (file.OpenForReading(path) != 0) return std::nullopt;
    return ArchiveFile(std::move(file));
}

std::uint64_t ArchiveFile::Size(FailurePoint point) const {
    std::uint64_t size = 0;
    Check(file_.Size(size), point);
    return size;
}

// One platform call may deliver fewer bytes than asked, so the loop goes on behind them: with 10
// wanted and 6 got, the next call asks for 4 at offset + 6.
void ArchiveFile::ReadAt(void* destination, std::size_t count, std::int64_t offset, FailurePoint point) const {
    auto* out = static_cast<std::uint8_t*>(destination);
    while (count > 0) {
        std::size_t got = 0;
        Check(file_.ReadAt(out, count, offset, got), point);
        // No error but no bytes either would repeat the same call forever.
        if (got == 0) throw RuntimeFailure(ErrorShortRead, point);
        out += got;
        offset += static_cast<std::int64_t>(got);
        count -= got;
    }
}

void ArchiveFile::Close(FailurePoint point) { Check(file_.Close(), point); }

std::optional<int> ArchiveFile::ReleaseAsDescriptor() {
    int descriptor = -1;
    if (file_.ReleaseAsDescriptor(descriptor) != 0) return std::nullopt;
    return descriptor;
}

}  // namespace crateling
