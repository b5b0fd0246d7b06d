/*
 * Opens the archive and loads its header and entry table into one heap block, which lookups and
 * edits then address by byte offset. The header is read first into a small local array, because
 * its entry count decides how large the block must be. That count passes two checks before the
 * allocation, and the records follow in a second read. Edits change the block in memory, not the
 * file.
 */
#include "unpacker/message_archive.h"

#include <cstring>
#include <new>

#include "unpacker/little_endian.h"

namespace crateling {

namespace {

// The table's length in bytes must fit a signed 32-bit number.
constexpr std::uint32_t MaxEntryCount = 0x7FFFFFFF / EntryRecordSize;

}  // namespace

// The bytes start out uninitialised, so a caller must fill them before reading any.
std::unique_ptr<std::uint8_t[]> Allocate(std::size_t size, FailurePoint point) {
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
    if (!bytes) throw RuntimeFailure(ErrorNoMemory, point);
    return bytes;
}

ArchiveFile OpenMessageArchive(const std::filesystem::path& folder) {
    auto archive = ArchiveFile::Open(folder / ArchiveFileName);
    if (!archive) throw NamedFailure(MessageArchiveErrorLine, MessageArchiveExitCode);
    return std::move(*archive);
}

EntryTable::EntryTable(const ArchiveFile& archive) {
    std::uint8_t header[ArchiveHeaderSize];
    archive.ReadAt(header, sizeof header, 0, FailurePoint::ArchiveHeaderRead);
    count_ = LoadU32(header + EntryCountOffset);
    if (count_ > MaxEntryCount) throw RuntimeFailure(ErrorTableTooLong, FailurePoint::EntryTableLength);
    // A count the file cannot hold is the short read it would end in, found
    // before its memory is asked for.
    if (End() > archive.Size(FailurePoint::ArchiveSize)) throw RuntimeFailure(ErrorShortRead, FailurePoint::EntryTableRead);
    // At most 16 + 134217727 * 16 = 2147483648, so the cast loses nothing even where size_t has 32
    // bits.
    const std::size_t length = static_cast<std::size_t>(End());
    bytes_ = Allocate(length, FailurePoint::EntryTableMemory);
    std::memcpy(bytes_.get(), header, sizeof header);
    archive.ReadAt(bytes_.get() + ArchiveHeaderSize, length - ArchiveHeaderSize, ArchiveHeaderSize,
                   FailurePoint::EntryTableRead);
}

// Nothing checks `entry` here: it must be below Count(). The size of entry 2 lies at 16 + 2 * 16 +
// 8 = byte 56.
std::uint32_t EntryTable::Field(std::uint32_t entry, std::size_t offset) const noexcept {
    return LoadU32(&bytes_[ArchiveHeaderSize + std::size_t{entry} * EntryRecordSize + offset]);
}

void EntryTable::SetPlace(std::uint32_t entry, std::uint32_t offset, std::uint32_t size) noexcept {
    std::uint8_t* record = &bytes_[ArchiveHeaderSize + std::size_t{entry} * EntryRecordSize];
    // Lowest byte first, the order in which LoadU32 puts them together again.
    for (int i = 0; i < 4; ++i) {
        record[EntryDataOffset + i] = static_cast<std::uint8_t>(offset >> (8 * i));
        record[EntryDataSize + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
}

SectionNames NamesOfSection(const ResourceDirectory& directory, std::string_view section) {
    try {
        return SectionNames(directory.Bytes(), section);
    } catch (const std::bad_alloc&) {
        throw RuntimeFailure(ErrorNoMemory, FailurePoint::NameTableMemory);
    }
}

}  // namespace crateling
