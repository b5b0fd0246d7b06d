/*
 * Reads a file at a position kept here, through a read-ahead buffer or directly for large
 * requests, and turns NativeFile's error numbers into FileError. ReadSome chooses between the
 * buffer, Refill and ReadDirect; ReadExact and ReadWholeFile build on it. Seek only moves
 * position_, so a later read that falls inside the buffer needs no system call.
 */
#include "platform/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_error.h"

namespace platform {

namespace {
constexpr std::size_t ReadAheadSize = 64 * 1024;
}

InputFile::InputFile(std::filesystem::path path) : path_(std::move(path)) {
    if (const int error = file_.OpenForReading(path_); error != 0) throw FileError("open", path_, error);
}

std::uint64_t InputFile::Size() const {
    std::uint64_t size = 0;
    if (const int error = file_.Size(size); error != 0) throw FileError("get the size of", path_, error);
    return size;
}

// A position past the end is accepted; the next read there returns 0 bytes.
void InputFile::Seek(std::uint64_t position) { position_ = position; }

bool InputFile::Refill() {
    // Allocated at the first small read, so a file read only in large pieces never needs it.
    if (buffer_.empty()) buffer_.resize(ReadAheadSize);
    std::size_t got = 0;
    if (const int error = file_.ReadAt(buffer_.data(), buffer_.size(), static_cast<std::int64_t>(position_), got);
        error != 0) {
        throw FileError("read", path_, error);
    }
    // The buffer now starts at position_, which stays put until ReadSome copies bytes out. At the
    // end of the file the length is 0, so no position counts as buffered.
    bufferStart_ = position_;
    bufferLength_ = got;
    return got > 0;
}

std::size_t InputFile::ReadDirect(std::byte* destination, std::size_t count) {
    std::size_t got = 0;
    if (const int error = file_.ReadAt(destination, count, static_cast<std::int64_t>(position_), got); error != 0) {
        throw FileError("read", path_, error);
    }
    position_ += got;
    return got;
}

std::size_t InputFile::ReadSome(void* destination, std::size_t count) {
    auto* out = static_cast<std::byte*>(destination);
    std::size_t done = 0;
    while (done < count) {
        // Buffered bytes are used up before anything else is read. With 65536 bytes buffered from
        // 0, a read of 10 at 65530 takes 6, refills at 65536 and takes 4.
        const bool inBuffer = position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_;
        if (!inBuffer && count - done >= ReadAheadSize) {
            // Large reads go straight to the destination.
            const std::size_t got = ReadDirect(out + done, count - done);
            done += got;
            if (got == 0) break;
            // A direct read may return less than asked without being at the end, so the loop goes
            // on until one returns 0.
            continue;
        }
        if (!inBuffer && !Refill()) break;
        const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
        const std::size_t take = std::min(count - done, bufferLength_ - offset);
        std::memcpy(out + done, buffer_.data() + offset, take);
        done += take;
        position_ += take;
    }
    return done;
}

void InputFile::ReadExact(void* destination, std::size_t count) {
    // The end of the file is no system error, so EIO stands in for it.
    if (ReadSome(destination, count) != count) throw FileError("read", path_, EIO);
}

void InputFile::Close() {
    // A second call does nothing.
    if (!file_.IsOpen()) return;
    if (const int error = file_.Close(); error != 0) throw FileError("close", path_, error);
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    InputFile file(path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    file.ReadExact(bytes.data(), bytes.size());
    file.Close();
    return bytes;
}

}  // namespace platform
