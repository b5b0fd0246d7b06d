#include "platform/temporary_output.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file_error.h"

namespace platform {

namespace {

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    std::filesystem::path name = target;
    name += ".~part";
    return name;
}

// Reads as much of `count` bytes at `offset` as the file holds.
std::size_t ReadUpTo(const NativeFile& file, const std::filesystem::path& path, char* destination, std::size_t count,
                     std::uint64_t offset) {
    std::size_t total = 0;
    while (total < count) {
        std::size_t got = 0;
        if (const int error = file.ReadAt(destination + total, count - total,
                                          static_cast<std::int64_t>(offset + total), got);
            error != 0) {
            throw FileError("read", path, error);
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace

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

TemporaryOutput::~TemporaryOutput() {
    if (committed_) return;
    if (file_.IsOpen()) (void)file_.Close();
    (void)RemoveFile(temporary_);
}

void TemporaryOutput::Write(const void* source, std::size_t count) {
    if (const int error = WriteAll(file_, source, count); error != 0) throw FileError("write", target_, error);
}

void TemporaryOutput::Close() {
    if (!file_.IsOpen()) return;
    if (const int error = file_.Close(); error != 0) throw FileError("close", target_, error);
}

bool TemporaryOutput::DiffersFromTarget() const {
    NativeFile old;
    if (const int error = old.OpenForReading(target_); error != 0) {
        if (error == ENOENT) return false;
        throw FileError("open", target_, error);
    }
    NativeFile fresh;
    if (const int error = fresh.OpenForReading(temporary_); error != 0) throw FileError("open", target_, error);
    std::uint64_t oldSize = 0;
    std::uint64_t freshSize = 0;
    if (const int error = old.Size(oldSize); error != 0) throw FileError("read", target_, error);
    if (const int error = fresh.Size(freshSize); error != 0) throw FileError("read", target_, error);
    bool differs = oldSize != freshSize;
    constexpr std::size_t Chunk = 256 * 1024;
    const auto oldBytes = std::make_unique<char[]>(Chunk);
    const auto freshBytes = std::make_unique<char[]>(Chunk);
    for (std::uint64_t offset = 0; !differs && offset < oldSize; offset += Chunk) {
        const std::size_t a = ReadUpTo(old, target_, oldBytes.get(), Chunk, offset);
        const std::size_t b = ReadUpTo(fresh, target_, freshBytes.get(), Chunk, offset);
        differs = a != b || std::memcmp(oldBytes.get(), freshBytes.get(), a) != 0;
        if (a < Chunk) break;
    }
    (void)old.Close();
    (void)fresh.Close();
    return differs;
}

void TemporaryOutput::Commit() {
    Close();
    if (const int error = RenameOver(temporary_, target_); error != 0) throw FileError("replace", target_, error);
    committed_ = true;
}

}  // namespace platform
