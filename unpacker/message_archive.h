#pragma once
// msg.arc as every command of Crateling reads it: the banner they share, the
// 16-byte header, the entry table of 16-byte records, and the names of the
// directory's section "msg".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "unpacker/failure.h"
#include "unpacker/raw_file.h"
#include "unpacker/resource_directory.h"

namespace crateling {

inline constexpr const char* ArchiveFileName = "msg.arc";
inline constexpr const char* ArchiveSection = "msg";
inline constexpr const char* Banner = "Crateling V1.00 by Dunmarrow.";

inline constexpr std::size_t ArchiveHeaderSize = 16;
inline constexpr std::size_t EntryCountOffset = 4;
inline constexpr std::size_t EntryRecordSize = 16;
inline constexpr std::size_t EntryDataOffset = 0;
inline constexpr std::size_t EntryDataSize = 8;

// A buffer of `size` bytes, or RuntimeFailure 203 at `point`.
std::unique_ptr<std::uint8_t[]> Allocate(std::size_t size, FailurePoint point);

// Opens msg.arc in `folder` (empty: the working folder); NamedFailure
// "msg.arc - Error!" (4).
ArchiveFile OpenMessageArchive(const std::filesystem::path& folder = {});

// The header and the entry table as stored: n records of 16 bytes, in one
// block as in the file.
class EntryTable {
public:
    // Reads both; RuntimeFailure at ArchiveHeaderRead, EntryTableLength (201),
    // EntryTableMemory (203) or EntryTableRead (also, before anything is
    // allocated, for a table longer than the file).
    explicit EntryTable(const ArchiveFile& archive);

    std::uint32_t Count() const noexcept { return count_; }
    std::uint32_t DataOffset(std::uint32_t entry) const noexcept { return Field(entry, EntryDataOffset); }
    std::uint32_t DataSize(std::uint32_t entry) const noexcept { return Field(entry, EntryDataSize); }

    std::span<const std::uint8_t, ArchiveHeaderSize> Header() const noexcept {
        return std::span<const std::uint8_t, ArchiveHeaderSize>(bytes_.get(), ArchiveHeaderSize);
    }
    // The n records, 16 bytes each, as read (or as SetPlace left them).
    std::span<const std::uint8_t> Records() const noexcept {
        return {bytes_.get() + ArchiveHeaderSize, std::size_t{count_} * EntryRecordSize};
    }
    // The header and the records together, as they lie from the file's start.
    std::span<const std::uint8_t> HeaderAndRecords() const noexcept {
        return {bytes_.get(), ArchiveHeaderSize + std::size_t{count_} * EntryRecordSize};
    }
    // Gives an entry another offset and size; its other fields stay.
    void SetPlace(std::uint32_t entry, std::uint32_t offset, std::uint32_t size) noexcept;
    // Where the table ends and the data may begin: 16 + 16 n.
    std::uint64_t End() const noexcept { return ArchiveHeaderSize + std::uint64_t{count_} * EntryRecordSize; }

private:
    std::uint32_t Field(std::uint32_t entry, std::size_t offset) const noexcept;

    std::uint32_t count_ = 0;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

// The names of `section`, or RuntimeFailure 203 at NameTableMemory.
SectionNames NamesOfSection(const ResourceDirectory& directory, std::string_view section);

}  // namespace crateling
