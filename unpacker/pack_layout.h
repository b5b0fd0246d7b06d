#pragma once
// Where pack puts every entry of the new msg.arc, worked out before a byte is
// written. Kept entries keep their offsets and bytes; a replacement stays at
// its entry's offset when it fits the entry's slot (up to the next greater
// offset of any entry; the entry at the highest offset has no limit) without
// touching a kept entry's bytes, the header or the table, and is moved to the
// end of the archive otherwise, at the archive's alignment. The bytes that
// replaced entries free, and that nothing kept or placed uses, become zeros.
#include <cstdint>
#include <optional>
#include <vector>

namespace crateling {

struct LayoutEntry {
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
    // The replacement's source (any number that tells sources apart) and its
    // size; none for an entry that is kept.
    std::optional<std::uint32_t> Source;
    std::uint64_t NewSize = 0;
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
    // Per entry, in table order: where its bytes are and how many.
    std::vector<std::uint64_t> Offsets;
    std::vector<std::uint64_t> Sizes;
    std::vector<bool> Moved;
    // The whole new archive, every byte in exactly one piece.
    std::vector<LayoutPiece> Pieces;
    std::uint64_t TotalSize = 0;
    std::uint32_t Alignment = 0;
};

// The largest power of two up to 2048 that divides every offset (2048 for none).
std::uint32_t ArchiveAlignment(const std::vector<LayoutEntry>& entries) noexcept;

// `tableEnd` is 16 + 16 n, `originalSize` the input's size. Offsets or sizes
// past 32 bits are the caller's to refuse.
PackLayout PlanLayout(const std::vector<LayoutEntry>& entries, std::uint64_t tableEnd, std::uint64_t originalSize);

}  // namespace crateling
