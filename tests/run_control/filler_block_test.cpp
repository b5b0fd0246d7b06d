// The FillerBlock pinned byte for byte: every compiled block carries it, so a
// changed byte changes every file the compiler writes.
#include "run_control/filler_block.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FillerBlockTest, HoldsTheSignatureThenThreeZeros) {
    scrivolt::FillerBlock.fill(0xAA);
    scrivolt::BuildFillerBlock();
    const std::string expected =
        std::string("Scrivolt message block - text compiled by Scrivolt V1.00 for translators. (c)") +
        std::string(3, '\0');
    ASSERT_EQ(expected.size(), 80u);
    ASSERT_EQ(scrivolt::FillerBlock.size(), expected.size());
    EXPECT_EQ(std::string(scrivolt::FillerBlock.begin(), scrivolt::FillerBlock.end()), expected);
}

}  // namespace
