#include "format/byte_lanes.h"

#include <gtest/gtest.h>

#include <bit>

namespace scrivolt::format {
namespace {

// Every pattern of set lanes must give its lowest lane, and no lane 16.
TEST(ByteLanes, FirstLaneIsTheLowestThatHolds) {
    for (std::uint32_t pattern = 0; pattern < 0x10000; ++pattern) {
        Bytes16 lanes{};
        for (int lane = 0; lane < 16; ++lane) lanes[lane] = (pattern >> lane & 1) != 0 ? 0xFF : 0;
        ASSERT_EQ(FirstLane(lanes), pattern == 0 ? 16u : static_cast<unsigned>(std::countr_zero(pattern))) << pattern;
    }
}

}  // namespace
}  // namespace scrivolt::format
