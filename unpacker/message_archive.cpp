/*
 * Opens the archive and loads its entry table and the section's names, turning a failed allocation
 * into RuntimeFailure. The header must be read first, as its count sizes the table's buffer and
 * second read.
 */
#include "unpacker/message_archive.h"

#include <new>

#include "unpacker/little_endian.h"

namespace crateling {

namespace {

// The table's length in bytes must fit a signed 32-bit number.
constexpr std::uint32_t MaxEntryCount = 0x7FFFFFFF / EntryRecordSize;

}  // namespace

std::unique_ptr<std::uint8_t[]> Allocate(std::size_t size, FailurePoint point) {
    // A size of 0 still gives a non-null pointer, so an empty table does not count as lacking
    // memory.
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
    if (!bytes) throw RuntimeFailure(ErrorNoMemory, point);
    return bytes;
}

ArchiveFile OpenMessageArchive() {
    auto archive = ArchiveFile::Open(ArchiveFileName);
    if (!archive) throw NamedFailure(MessageArchiveErrorLine, MessageArchiveExitCode);
    return std::move(*archive);
}

EntryTable::EntryTable(const ArchiveFile& archive) {
    archive.ReadAt(header_, sizeof header_, 0, FailurePoint::ArchiveHeaderRead);
    count_ = LoadU32(header_ + EntryCountOffset);
    // Checked before multiplying: at most 134217727 entries pass, so `length` stays below 2^31.
    if (count_ > MaxEntryCount) throw RuntimeFailure(ErrorTableTooLong, FailurePoint::EntryTableLength);
    const std::size_t length = std::size_t{count_} * EntryRecordSize;
    bytes_ = Allocate(length, FailurePoint::EntryTableMemory);
    archive.ReadAt(bytes_.get(), length, ArchiveHeaderSize, FailurePoint::EntryTableRead);
}

// `entry` must be below Count(). The size field of entry 2 starts at byte 2 * 16 + 8 = 40.
std::uint32_t EntryTable::Field(std::uint32_t entry, std::size_t offset) const noexcept {
    return LoadU32(&bytes_[std::size_t{entry} * EntryRecordSize + offset]);
}

SectionNames NamesOfSection(const ResourceDirectory& directory, std::string_view section) {
    try {
        return SectionNames(directory.Bytes(), section);
    } catch (const std::bad_alloc&) {
        throw RuntimeFailure(ErrorNoMemory, FailurePoint::NameTableMemory);
    }
}

}  // namespace crateling
