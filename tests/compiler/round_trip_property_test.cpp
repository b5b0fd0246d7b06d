// The round-trip property: a canonical message file, decompiled and compiled
// back, gives the same bytes; an irregular one decompiles, and its script
// compiles unless an EXT string left open carries over into text.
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

// An EXT string that no end tag closes before its message ends: the encoder
// keeps ExtMode into the next message and reads its text as words.
bool HasUnclosedExtString(const std::string& script) {
    for (std::size_t at = script.find("{STR:EXT}"); at != std::string::npos; at = script.find("{STR:EXT}", at + 1)) {
        const std::size_t endTag = script.find("{/STR", at);
        const std::size_t messageEnd = script.find("{@:", at);
        if (endTag == std::string::npos || (messageEnd != std::string::npos && messageEnd < endTag)) return true;
    }
    return false;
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

TEST_P(RoundTripPropertyTest, IrregularFilesDecompileAndTheirScriptsCompile) {
    const bool ansiShift = GetParam();
    int conversionErrors = 0;
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(seed + 1000);
        for (const auto& [fileKind, kind] : {std::pair{generator::FileKind::Mes, MessageFileKind::MesBlock},
                                            std::pair{generator::FileKind::Bin, MessageFileKind::BinContainer}}) {
            const generator::Bytes file = generator::GenerateIrregularFile(random, fileKind, 256 + 32 * seed);
            const std::string script = scrivolt::DecompileInMemory(file, kind, ansiShift);
            try {
                scrivolt::CompileInMemory(script, ansiShift);
            } catch (const platform::ConversionError& error) {
                ++conversionErrors;
                EXPECT_TRUE(HasUnclosedExtString(script)) << "seed " << seed << ": " << error.what();
            }
        }
    }
    RecordProperty("ConversionErrors", conversionErrors);
}

INSTANTIATE_TEST_SUITE_P(AnsiShift, RoundTripPropertyTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Shifted" : "Plain"; });

}  // namespace
