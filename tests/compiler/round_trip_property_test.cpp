// The round-trip property: a canonical message file, decompiled and compiled
// back, gives the same bytes; an irregular one decompiles, its script
// compiles, and the file compiled from it comes back byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "run_control/filler_block.h"
#include "compiler/round_trip_check.h"
#include "platform/file_error.h"
#include "tools/message_generator/message_generator.h"

namespace {

using scrivolt::MessageFileKind;
namespace generator = scrivolt::generator;

constexpr std::uint64_t Seeds = 150;

std::string FirstDifference(const generator::Bytes& original, MessageFileKind kind, const std::vector<std::uint8_t>& compiled) {
    return scrivolt::CompareWithOriginal(original, kind, compiled).Text;
}

class RoundTripPropertyTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { scrivolt::BuildFillerBlock(); }
};

TEST_P(RoundTripPropertyTest, CanonicalFilesComeBackByteForByte) {
    const bool ansiShift = GetParam();
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(seed);
        const generator::GeneratorOptions options{ansiShift, 512 + 64 * seed, 6};
        const generator::Bytes mes = generator::GenerateMesFile(random, options);
        const generator::Bytes bin = generator::GenerateBinFile(random, options);
        EXPECT_EQ(FirstDifference(mes, MessageFileKind::MesBlock,
                                  scrivolt::RecompileInMemory(mes, MessageFileKind::MesBlock, ansiShift)),
                  "identical")
            << "MES file of seed " << seed;
        EXPECT_EQ(FirstDifference(bin, MessageFileKind::BinContainer,
                                  scrivolt::RecompileInMemory(bin, MessageFileKind::BinContainer, ansiShift)),
                  "identical")
            << "BIN file of seed " << seed;
    }
}

// Message 0 is an EXT string that its message's end cuts off (no end mark);
// message 1, a plain string, follows it.
TEST_P(RoundTripPropertyTest, AnExtStringCutOffByItsMessageEndComesBack) {
    scrivolt::BuildFillerBlock();
    generator::Bytes file = {0x02, 0x00, 0x2B, 0x00, 0x2D, 0x00};
    file.insert(file.end(), scrivolt::FillerBlock.begin(), scrivolt::FillerBlock.end());
    for (const std::uint8_t byte : {0x34, 0x12, 0x78, 0x56, 0x00, 0x80, 0x21, 0xFF, 0xFF, 0x00, 0x00, 0x80})
        file.push_back(byte);
    EXPECT_EQ(FirstDifference(file, MessageFileKind::MesBlock,
                              scrivolt::RecompileInMemory(file, MessageFileKind::MesBlock, GetParam())),
              "identical");
}

TEST_P(RoundTripPropertyTest, IrregularFilesCompileAndTheirCompiledFormComesBack) {
    const bool ansiShift = GetParam();
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(seed + 1000);
        for (const auto& [fileKind, kind] : {std::pair{generator::FileKind::Mes, MessageFileKind::MesBlock},
                                            std::pair{generator::FileKind::Bin, MessageFileKind::BinContainer}}) {
            const generator::Bytes file = generator::GenerateIrregularFile(random, fileKind, 256 + 32 * seed);
            const std::string script = scrivolt::DecompileInMemory(file, kind, ansiShift);
            std::vector<std::uint8_t> compiled;
            try {
                compiled = scrivolt::CompileInMemory(script, ansiShift);
            } catch (const platform::ConversionError& error) {
                ADD_FAILURE() << "seed " << seed << ": " << error.what();
                continue;
            }
            // A damaged table or stray bytes cannot come back, but what the
            // compiler wrote for them is a regular file of the same messages.
            EXPECT_EQ(FirstDifference(compiled, kind, scrivolt::RecompileInMemory(compiled, kind, ansiShift)),
                      "identical")
                << "seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AnsiShift, RoundTripPropertyTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Shifted" : "Plain"; });

}  // namespace
