#pragma once
// Where pack puts every entry of the new msg.arc, worked out before a byte is
// written. Kept entries keep their offsets and bytes; a replacement stays at
// its entry's offset when it fits the entry's slot (up to the next greater
// offset of any entry; the entry at the highest offset has no limit) without
// touching a kept entry's bytes, the header or the table, and is moved to the
// end of the archive otherwise, at the archive's alignment. The bytes that
// replaced entries free, and that nothing kept or placed uses, become zeros.
//
// The plan reads the entries where the table stores them and keeps, per
// entry, no more than the merged ranges of the kept ones, so that a table of
// tens of millions of entries costs little more than the table itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace crateling {

// The old table's records (16 bytes each: offset at 0, size at 8), read in place.
class EntryPlaces {
public:
    explicit EntryPlaces(std::span<const std::uint8_t> records) noexcept : records_(records) {}
    std::uint32_t Count() const noexcept { return static_cast<std::uint32_t>(records_.size() / RecordSize); }
    std::uint32_t Offset(std::uint32_t entry) const noexcept { return Field(entry, 0); }
    std::uint32_t Size(std::uint32_t entry) const noexcept { return Field(entry, 8); }

private:
    static constexpr std::size_t RecordSize = 16;
    std::uint32_t Field(std::uint32_t entry, std::size_t at) const noexcept {
        const std::uint8_t* bytes = records_.data() + std::size_t{entry} * RecordSize + at;
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }
    std::span<const std::uint8_t> records_;
};

// A replaced entry: its index in the table, its source (any number that
// tells sources apart) and the source's size.
struct Replacement {
    std::uint32_t Entry = 0;
    std::uint32_t Source = 0;
    std::uint64_t NewSize = 0;
};

// Bytes [Start, End) of an archive.
struct ByteRange {
    std::uint64_t Start = 0;
    std::uint64_t End = 0;
    bool Empty() const noexcept { return End <= Start; }
};

// A stretch of the new archive, in order of position.
struct LayoutPiece {
    enum class Kind {
        Original,     // the original archive's bytes at the same position
        Zeros,        // zero bytes
        HeaderTable,  // the new header and table (from position 0)
        Replacement,  // the bytes of source `Source`, from its start
    };
    Kind What = Kind::Original;
    std::uint64_t Start = 0;
    std::uint64_t Length = 0;
    std::uint32_t Source = 0;
};

struct PackLayout {
    // Per replacement, in the order given: where its bytes are, and whether
    // they left the entry's offset.
    std::vector<std::uint64_t> Offsets;
    std::vector<bool> Moved;
    // The whole new archive, every byte in exactly one piece.
    std::vector<LayoutPiece> Pieces;
    // The bytes of the kept entries, merged and by position: the new archive
    // holds the original's bytes there.
    std::vector<ByteRange> Kept;
    std::uint64_t TotalSize = 0;
    std::uint32_t Alignment = 0;
};

// The largest power of two up to 2048 that divides every offset (2048 for none).
std::uint32_t ArchiveAlignment(const EntryPlaces& places) noexcept;

// `replacements` in table order, an entry at most once; `tableEnd` is
// 16 + 16 n, `originalSize` the input's size. Offsets or sizes past 32 bits
// are the caller's to refuse. May throw std::bad_alloc.
PackLayout PlanLayout(const EntryPlaces& places, const std::vector<Replacement>& replacements, std::uint64_t tableEnd,
                      std::uint64_t originalSize);

}  // namespace crateling
