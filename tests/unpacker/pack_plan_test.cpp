// The pieces of pack that decide without touching a file: which file of
// FILES_DIR is for which entry, and where every entry goes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unpacker/pack_layout.h"
#include "unpacker/replacement_match.h"

namespace {

using crateling::FileVerdict;
using crateling::FoundFile;
using crateling::LayoutPiece;
using crateling::ReplacementIndex;

// An entry of the old table, kept or replaced from `Source`.
struct TestEntry {
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
    // Empty for a kept entry. The value only identifies where the new bytes come from: entries
    // that carry the same one can share a copy.
    std::optional<std::uint32_t> Source;
    // Read only when Source is set, so Kept leaves it at 0. It is 64-bit, unlike the 32-bit Size
    // of the old table.
    std::uint64_t NewSize = 0;
};

TestEntry Kept(std::uint32_t offset, std::uint32_t size) { return {offset, size, std::nullopt, 0}; }
TestEntry Replaced(std::uint32_t offset, std::uint32_t size, std::uint32_t source, std::uint64_t newSize) {
    return {offset, size, source, newSize};
}

// The table's records as msg.arc stores them (offset at 0, size at 8).
std::vector<std::uint8_t> Records(const std::vector<TestEntry>& entries) {
    // The fields at 4 and 12 keep this filler, so a reader that took the wrong field would see
    // 0x77777777 instead of a plausible offset or size.
    std::vector<std::uint8_t> records(16 * entries.size(), 0x77);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Lowest byte first: an offset of 2560 (0xA00) is stored as 00 0A 00 00.
        for (int b = 0; b < 4; ++b) {
            records[16 * i + b] = static_cast<std::uint8_t>(entries[i].Offset >> (8 * b));
            records[16 * i + 8 + b] = static_cast<std::uint8_t>(entries[i].Size >> (8 * b));
        }
    }
    return records;
}

// The layout, with the place of every entry (kept ones where they were).
struct Planned : crateling::PackLayout {
    // One item per table entry, in table order, unlike the inherited Offsets and Moved, which have
    // one per replacement.
    std::vector<std::uint64_t> EntryOffsets;
    std::vector<std::uint64_t> EntrySizes;
    std::vector<bool> EntryMoved;
};

// Hands the replaced entries to crateling::PlanLayout, then spreads its answers back over the
// whole table, so that a test can compare kept and replaced entries in one list.
Planned PlanLayout(const std::vector<TestEntry>& entries, std::uint64_t tableEnd, std::uint64_t originalSize) {
    const auto records = Records(entries);
    std::vector<crateling::Replacement> replacements;
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        // Pushed in table order, each with its entry's index. The loop below relies on this order
        // to pair the results with the entries.
        if (entries[i].Source) replacements.push_back({i, *entries[i].Source, entries[i].NewSize});
    }
    Planned planned{crateling::PlanLayout(crateling::EntryPlaces(records), replacements, tableEnd, originalSize), {}, {}, {}};
    // Counts the replaced entries passed so far, which is the index of the current one in Offsets
    // and Moved.
    std::size_t k = 0;
    for (const auto& entry : entries) {
        const bool replaced = entry.Source.has_value();
        planned.EntryOffsets.push_back(replaced ? planned.Offsets[k] : entry.Offset);
        planned.EntrySizes.push_back(replaced ? entry.NewSize : entry.Size);
        // The test of `replaced` must come first: after the last replacement k is one past the end
        // of Moved, and a kept entry must not read there.
        planned.EntryMoved.push_back(replaced && planned.Moved[k]);
        if (replaced) ++k;
    }
    return planned;
}

std::uint32_t Alignment(const std::vector<TestEntry>& entries) {
    const auto records = Records(entries);
    return crateling::ArchiveAlignment(crateling::EntryPlaces(records));
}

// Every byte of the archive is in exactly one piece, in order.
void ExpectPiecesCover(const crateling::PackLayout& layout) {
    // The end of the piece before. A start that differs from it is a gap or an overlap.
    std::uint64_t at = 0;
    for (const auto& piece : layout.Pieces) {
        EXPECT_EQ(piece.Start, at);
        // An empty piece would leave `at` unchanged and pass the test of the starts, so it is
        // refused separately.
        EXPECT_GT(piece.Length, 0u);
        at = piece.Start + piece.Length;
    }
    EXPECT_EQ(at, layout.TotalSize);
}

TEST(PackAlignment, IsTheLargestPowerOfTwoUpTo2048DividingEveryOffset) {
    // With no offset to limit it, the result is the upper bound itself.
    EXPECT_EQ(Alignment({}), 2048u);
    // Both offsets are multiples of 4096 as well, so this holds the bound at 2048.
    EXPECT_EQ(Alignment({Kept(4096, 1), Kept(8192, 1)}), 2048u);
    // 2560 is 5 * 512, which brings the 2048 of the first entry down to 512.
    EXPECT_EQ(Alignment({Kept(2048, 1), Kept(2560, 1)}), 512u);
    EXPECT_EQ(Alignment({Kept(48, 1), Kept(64, 1)}), 16u);
    // 0 is a multiple of every power of two and limits nothing; the odd 33 decides.
    EXPECT_EQ(Alignment({Kept(0, 1), Kept(33, 1)}), 1u);
}

TEST(PackLayoutPlan, KeptEntriesOnlyGiveTheOriginal) {
    const auto layout = PlanLayout({Kept(32, 10), Kept(48, 10)}, 48, 64);
    ASSERT_EQ(layout.Pieces.size(), 2u);
    EXPECT_EQ(layout.Pieces[0].What, LayoutPiece::Kind::HeaderTable);
    // With nothing replaced, a single piece runs on to the old end at 64, the padding between and
    // after the entries included.
    EXPECT_EQ(layout.Pieces[1].What, LayoutPiece::Kind::Original);
    EXPECT_EQ(layout.TotalSize, 64u);
    ExpectPiecesCover(layout);
}

TEST(PackLayoutPlan, ReplacementsStayMoveAndFreeTheirOldBytes) {
    // Table end 80; entries at 80, 112, 128 and 160, file 176.
    const auto layout = PlanLayout({Replaced(80, 20, 0, 5), Replaced(112, 16, 1, 16), Replaced(128, 30, 2, 40),
                                    Kept(160, 10)},
                                   80, 176);
    EXPECT_EQ(layout.Alignment, 16u);
    // The third entry needs 40 bytes but has only 32 before the kept entry at 160. It goes to the
    // old end, 176, which is already a multiple of 16, and ends at 216.
    EXPECT_EQ(layout.EntryOffsets, (std::vector<std::uint64_t>{80, 112, 176, 160}));
    EXPECT_EQ(layout.EntrySizes, (std::vector<std::uint64_t>{5, 16, 40, 10}));
    EXPECT_EQ(layout.EntryMoved, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(layout.TotalSize, 216u);
    ExpectPiecesCover(layout);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> zeros;
    for (const auto& piece : layout.Pieces) {
        if (piece.What == LayoutPiece::Kind::Zeros) zeros.emplace_back(piece.Start, piece.Length);
    }
    // Only an entry's own old bytes are freed: 85 to 100 after the 5 new bytes of the first, and
    // 128 to 158 of the moved one. The padding at 100 to 112 and 158 to 160 is not zeroed.
    EXPECT_EQ(zeros, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{85, 15}, {128, 30}}));
}

// Replacements that exactly fill slots side by side touch without sharing a
// byte: both stay, whichever comes first in the table, and the archive keeps
// its size.
TEST(PackLayoutPlan, ReplacementsFillingAdjacentSlotsExactlyBothStay) {
    const struct {
        const char* Name;
        std::vector<TestEntry> Entries;
        // Expected places in table order, not in offset order.
        std::vector<std::uint64_t> Offsets;
    } cases[] = {
        {"in offset order", {Replaced(32, 8, 0, 16), Replaced(48, 16, 1, 16), Kept(64, 16)}, {32, 48, 64}},
        {"the later slot first in the table", {Replaced(48, 16, 1, 16), Replaced(32, 8, 0, 16), Kept(64, 16)},
         {48, 32, 64}},
    };
    for (const auto& c : cases) {
        // The entry at 32 grows from 8 to 16 bytes through the padding and ends at 48, exactly
        // where the next slot starts. An overlap test that counted the end as occupied would move
        // one of them.
        const auto layout = PlanLayout(c.Entries, 32, 80);
        EXPECT_EQ(layout.EntryOffsets, c.Offsets) << c.Name;
        EXPECT_EQ(layout.EntryMoved, (std::vector<bool>{false, false, false})) << c.Name;
        EXPECT_EQ(layout.TotalSize, 80u) << c.Name;
        ExpectPiecesCover(layout);
    }
}

// An entry whose size reaches past the end of the archive frees no more than
// the archive holds: no zeros are laid past the old end.
TEST(PackLayoutPlan, FreedBytesEndWithTheOriginalArchive) {
    // The entry claims 48 to 80 but the file ends at 64. After the 4 new bytes, 12 are freed, not
    // 28.
    const auto layout = PlanLayout({Replaced(48, 32, 0, 4)}, 48, 64);
    EXPECT_EQ(layout.EntryOffsets[0], 48u);
    EXPECT_EQ(layout.TotalSize, 64u);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> zeros;
    for (const auto& piece : layout.Pieces) {
        if (piece.What == LayoutPiece::Kind::Zeros) zeros.emplace_back(piece.Start, piece.Length);
    }
    EXPECT_EQ(zeros, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{52, 12}}));
    ExpectPiecesCover(layout);
}

TEST(PackLayoutPlan, AReplacementMayNotReachTheTable) {
    // The only entry lies inside the table (a damaged archive): it moves.
    const auto layout = PlanLayout({Replaced(16, 4, 0, 4)}, 32, 40);
    EXPECT_TRUE(layout.EntryMoved[0]);
    // The old end, 40, is rounded up to the alignment of 16. The 8 bytes skipped on the way must
    // still belong to a piece, which the next check confirms.
    EXPECT_EQ(layout.EntryOffsets[0], 48u);
    ExpectPiecesCover(layout);
}

TEST(PackLayoutPlan, TheLastEntryGrowsBeforeAnyOtherMoves) {
    // The second entry has nothing behind it and grows in place to 148. The first, which cannot
    // stay, then goes to 160, the next multiple of 16, and ends at 177. Had it been moved first,
    // it would have taken 64 and blocked that growth.
    const auto layout = PlanLayout({Replaced(32, 16, 0, 17), Replaced(48, 16, 1, 100)}, 48, 64);
    EXPECT_EQ(layout.EntryOffsets, (std::vector<std::uint64_t>{160, 48}));
    EXPECT_EQ(layout.EntryMoved, (std::vector<bool>{true, false}));
    EXPECT_EQ(layout.TotalSize, 177u);
    ExpectPiecesCover(layout);
}

TEST(PackLayoutPlan, EntriesAtOneOffsetFromOneSourceShareOneCopy) {
    const auto layout = PlanLayout({Replaced(32, 16, 7, 20), Replaced(32, 16, 7, 20), Kept(48, 16)}, 64, 64);
    EXPECT_EQ(layout.EntryOffsets, (std::vector<std::uint64_t>{64, 64, 48}));
    EXPECT_EQ(layout.EntryMoved, (std::vector<bool>{true, true, false}));
    // One copy of 20 bytes from 64 on. A second copy would have to start at 80 or later and make
    // the archive longer.
    EXPECT_EQ(layout.TotalSize, 84u);
    ExpectPiecesCover(layout);
}

TEST(PackLayoutPlan, EntriesAtOneOffsetFromTwoSourcesGetTwoPlaces) {
    const auto layout = PlanLayout({Replaced(48, 16, 1, 8), Replaced(48, 16, 2, 8)}, 48, 64);
    // The two contents cannot share the slot: the first in the table keeps it and the other goes
    // to the old end, 64.
    EXPECT_EQ(layout.EntryOffsets, (std::vector<std::uint64_t>{48, 64}));
    EXPECT_EQ(layout.EntryMoved, (std::vector<bool>{false, true}));
    ExpectPiecesCover(layout);
}

TEST(PackLayoutPlan, AKeptEntryInsideAReplacedOneKeepsItsBytes) {
    const auto layout = PlanLayout({Replaced(48, 32, 0, 24), Kept(64, 8)}, 48, 80);
    // The replacement would cover the kept bytes at 64: it moves, and only
    // the bytes around the kept entry are freed.
    EXPECT_TRUE(layout.EntryMoved[0]);
    EXPECT_EQ(layout.EntryOffsets[0], 80u);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> zeros;
    for (const auto& piece : layout.Pieces) {
        if (piece.What == LayoutPiece::Kind::Zeros) zeros.emplace_back(piece.Start, piece.Length);
    }
    // The old bytes 48 to 80 without the kept 64 to 72 leave these two ranges.
    EXPECT_EQ(zeros, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{48, 16}, {72, 8}}));
    ExpectPiecesCover(layout);
}

TEST(PackLayoutPlan, AnEmptyReplacementStaysWhereItWas) {
    // Offset 32 lies before the table's end at 48, where a replacement with bytes would have to
    // move. An empty one covers no byte, so it can stay.
    const auto layout = PlanLayout({Replaced(32, 16, 0, 0), Kept(48, 4)}, 48, 52);
    EXPECT_FALSE(layout.EntryMoved[0]);
    EXPECT_EQ(layout.EntryOffsets[0], 32u);
    EXPECT_EQ(layout.EntrySizes[0], 0u);
    ExpectPiecesCover(layout);
}

TEST(ReplacementMatching, ByWholePathAndByTheLastComponentOfOneName) {
    const std::vector<std::string_view> names = {"a.mes", "sub\\b.mes", "x\\dup.mes", "y\\dup.mes",
                                                 "..\\evil.mes", "", ".\\dot\\.\\c.mes", "a.mes"};
    const ReplacementIndex index(names);

    // Each file has its path, with forward slashes, and whether it is a regular file. A bare name
    // such as b.mes may match an entry's last component, but other/b.mes has a folder and must
    // match a whole path. evil.mes finds nothing, because an entry whose path climbs with ".." is
    // not matched even by its last component.
    const std::vector<FoundFile> files = {{"a.mes", true},    {"b.mes", true},      {"dup.mes", true},
                                          {"evil.mes", true},  {"dot/c.mes", true},  {"link.mes", false},
                                          {"none.mes", true},  {"../evil.mes", true}, {"other/b.mes", true}};
    const auto match = index.Match(files);
    EXPECT_EQ(match.Verdicts,
              (std::vector<FileVerdict>{FileVerdict::Replaces, FileVerdict::Replaces, FileVerdict::SeveralEntries,
                                        FileVerdict::NotInArchive, FileVerdict::Replaces,
                                        FileVerdict::NotARegularFile, FileVerdict::NotInArchive,
                                        FileVerdict::NotInArchive, FileVerdict::NotInArchive}));
    // Holds, for each entry, the index of its file. File 0 serves both entries named a.mes, and
    // file 4 reaches entry 6 once its "." components are dropped. The two dup.mes entries stay
    // empty, as the file could mean either.
    EXPECT_EQ(match.FileOfEntry, (std::vector<std::optional<std::size_t>>{0, 1, std::nullopt, std::nullopt,
                                                                          std::nullopt, std::nullopt, 4, 0}));
}

TEST(ReplacementMatching, AWholePathWinsOverAFlatFile) {
    const std::vector<std::string_view> names = {"sub\\b.mes"};
    const ReplacementIndex index(names);
    // The flat file comes first in the list and would match on its own, as in the test above, so
    // the result must not depend on the order of the files.
    const auto match = index.Match({{"b.mes", true}, {"sub/b.mes", true}});
    EXPECT_EQ(match.Verdicts, (std::vector<FileVerdict>{FileVerdict::EntryTakenByPath, FileVerdict::Replaces}));
    EXPECT_EQ(match.FileOfEntry, (std::vector<std::optional<std::size_t>>{1}));
    EXPECT_EQ(crateling::IgnoredLine({"b.mes", true}, FileVerdict::EntryTakenByPath),
              "b.mes - another file replaces its entry, ignored!");
}

}  // namespace
