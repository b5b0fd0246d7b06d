/*
 * Gives each open handle a single owning object, and carries partial writes through to the last
 * byte.
 */
#include "platform/native_file.h"

#include <cerrno>
#include <utility>

namespace platform {

// The source is left without a handle, so its destructor does not close the file that moved here.
NativeFile::NativeFile(NativeFile&& other) noexcept : handle_(std::exchange(other.handle_, NoHandle)) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    // Without this test a self-move would close the file it is meant to keep.
    if (this != &other) {
        if (IsOpen()) (void)Close();
        handle_ = std::exchange(other.handle_, NoHandle);
    }
    return *this;
}

NativeFile::~NativeFile() {
    if (IsOpen()) (void)Close();
}

bool NativeFile::IsOpen() const noexcept { return handle_ != NoHandle; }

int WriteAll(NativeFile& file, const void* source, std::size_t count) noexcept {
    const auto* bytes = static_cast<const std::byte*>(source);
    while (count > 0) {
        std::size_t put = 0;
        if (const int error = file.Write(bytes, count, put); error != 0) return error;
        // A write that stores nothing and reports no error would otherwise repeat for ever.
        if (put == 0) return ENOSPC;
        bytes += put;
        count -= put;
    }
    return 0;
}

int WriteAllAt(NativeFile& file, const void* source, std::size_t count, std::uint64_t offset) noexcept {
    const auto* bytes = static_cast<const std::byte*>(source);
    while (count > 0) {
        std::size_t put = 0;
        if (const int error = file.WriteAt(bytes, count, offset, put); error != 0) return error;
        if (put == 0) return ENOSPC;
        bytes += put;
        count -= put;
        // If 4 of 10 bytes at offset 100 are stored, the next write puts 6 at 104.
        offset += put;
    }
    return 0;
}

}  // namespace platform
