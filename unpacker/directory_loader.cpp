// LoadDirectory: the checks on arc.arc and its decompression through zlib.
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <new>
#include <utility>

#include "platform/native_file.h"
#include "unpacker/failure.h"
#include "unpacker/little_endian.h"
#include "unpacker/raw_file.h"
#include "unpacker/resource_directory.h"

namespace crateling {

namespace {

constexpr std::uint16_t GzipSignature = 0x8B1F;   // bytes 1F 8B
constexpr std::uint32_t DirectoryId = 0x20030417;  // bytes 17 04 03 20
constexpr std::size_t GzipReadLimit = 0x4000;     // bytes per gzread call
constexpr std::size_t TrailerSizeWidth = 4;

[[noreturn]] void ThrowDirectoryError() { throw NamedFailure(DirectoryErrorLine, DirectoryExitCode); }

// Opens arc.arc and checks its identification bytes.
ArchiveFile OpenDirectoryFile(const std::filesystem::path& folder) {
    auto file = ArchiveFile::Open(folder / DirectoryFileName);
    if (!file) throw NamedFailure(ArcFileErrorLine, ArcFileExitCode);
    std::uint8_t field[2];
    file->ReadAt(field, 2, 0, FailurePoint::ArcSignatureRead);
    if (LoadU16(field) != GzipSignature) throw NamedFailure(ArcFileErrorLine, ArcFileExitCode);
    return std::move(*file);
}

// The trailer's ISIZE, read from the plain file.
std::uint32_t ReadTrailerSize(const ArchiveFile& file) {
    std::uint8_t field[TrailerSizeWidth];
    // A file too short for the trailer asks for a negative offset, which fails.
    const auto size = static_cast<std::int64_t>(file.Size(FailurePoint::ArcSize));
    file.ReadAt(field, TrailerSizeWidth, size - static_cast<std::int64_t>(TrailerSizeWidth),
                FailurePoint::ArcTrailerRead);
    return LoadU32(field);
}

// zlib's reading of the very file whose bytes were checked: it is not opened
// again by name, which by then might be another file, or a FIFO that no one
// writes, which would hold the program forever.
class GzipStream {
public:
    explicit GzipStream(ArchiveFile file) {
        const std::optional<int> descriptor = file.ReleaseAsDescriptor();
        if (!descriptor) return;
        file_ = ::gzdopen(*descriptor, "rb");
        // zlib took the descriptor only if it opened a stream on it.
        if (file_ == nullptr) platform::CloseDescriptor(*descriptor);
    }
    ~GzipStream() {
        if (file_ != nullptr) ::gzclose(file_);
    }
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    gzFile Get() const noexcept { return file_; }
    void Close(FailurePoint point) {
        if (::gzclose(std::exchange(file_, nullptr)) == Z_ERRNO) ThrowSystemFailure(point);
    }

private:
    gzFile file_ = nullptr;
};

// Fills `buffer` with the decompressed stream; false unless it delivers
// exactly `size` bytes without an error. Never writes past `size` bytes.
bool Decompress(GzipStream& stream, std::uint8_t* buffer, std::size_t size) {
    std::size_t total = 0;
    while (!::gzeof(stream.Get())) {
        const std::size_t room = size - total;
        if (room == 0) {
            // Full: one more byte would mean the stream is longer than ISIZE.
            std::uint8_t probe;
            if (::gzread(stream.Get(), &probe, 1) != 0) return false;
            break;
        }
        const int got = ::gzread(stream.Get(), buffer + total, static_cast<unsigned>(std::min(room, GzipReadLimit)));
        if (got < 0) return false;
        // Nothing more and no end reported: a truncated stream; stop rather than spin.
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    int error = Z_OK;
    ::gzerror(stream.Get(), &error);
    return total == size && error == Z_OK;
}

}  // namespace

ResourceDirectory LoadDirectory(const std::filesystem::path& folder) {
    ArchiveFile file = OpenDirectoryFile(folder);
    const std::uint32_t size = ReadTrailerSize(file);
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
    if (!bytes) throw RuntimeFailure(ErrorNoMemory, FailurePoint::DirectoryMemory);

    GzipStream stream(std::move(file));
    if (stream.Get() == nullptr || !Decompress(stream, bytes.get(), size)) ThrowDirectoryError();
    stream.Close(FailurePoint::DirectoryStreamClose);

    if (size < sizeof DirectoryId || LoadU32(bytes.get()) != DirectoryId) ThrowDirectoryError();
    return ResourceDirectory(std::move(bytes), size);
}

}  // namespace crateling
