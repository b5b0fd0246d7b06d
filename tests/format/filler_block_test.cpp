// The FillerBlock pinned byte for byte: every compiled block carries it, so a
// changed byte changes every file the compiler writes.
#include "format/message_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scrivolt::format::FillerBlock;

// Made as the program is built: nothing is left to fill at start.
static_assert(FillerBlock[0] == 'S' && FillerBlock[79] == 0);

TEST(FillerBlockTest, HoldsTheSignatureThenThreeZeros) {
    const std::string expected =
        std::string("Scrivolt message block - text compiled by Scrivolt V1.00 for translators. (c)") +
        std::string(3, '\0');
    ASSERT_EQ(expected.size(), 80u);
    ASSERT_EQ(FillerBlock.size(), expected.size());
    EXPECT_EQ(std::string(FillerBlock.begin(), FillerBlock.end()), expected);
}

}  // namespace
