// Where the reader, the writer and the check find each part of a MES block
// and a BIN container, in bytes from the block's or the file's start.
#include "format/message_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace scrivolt::format {
namespace {

struct PlaceCase {
    const char* Name;
    std::uint64_t Got;
    std::uint64_t Expected;
};

TEST(BlockLayout, PlacesOfTablesAndBlocks) {
    const PlaceCase cases[] = {
        {"first message's entry", MesOffsetEntry(0), 2},
        {"third message's entry", MesOffsetEntry(2), 6},
        {"end of an empty block's table", MesTableEnd(0), 2},
        {"end of a 3-message table", MesTableEnd(3), 8},
        {"first message of a 3-message block", MessageAreaOffset(3), 88},
        {"largest message table's end", MesTableEnd(0xFFFF), 2 + 2 * 0xFFFFull},
        {"first block's entry", BinOffsetEntry(0), 4},
        {"end of a 2-block table", BinTableEnd(2), 12},
        {"first block of 1", FirstBlockOffset(1), 16},
        {"first block of 3 (table ends at 16)", FirstBlockOffset(3), 16},
        {"first block of 4 (table ends at 20)", FirstBlockOffset(4), 32},
        {"first block of 0xFFFF", FirstBlockOffset(0xFFFF), 0x40000},
        {"a boundary stays", RoundUpTo16(0x30), 0x30},
        {"past 4 GB, no wrap", RoundUpTo16(0xFFFFFFF1), 0x100000000},
        {"one word is two bytes", std::uint64_t{LargestMesOffset} * MesOffsetUnit, 0x1FFFE},
    };
    for (const PlaceCase& c : cases) EXPECT_EQ(c.Got, c.Expected) << c.Name;
}

}  // namespace
}  // namespace scrivolt::format
