// The round-trip property: a canonical message file, decompiled and compiled
// back, gives the same bytes, and so does one whose EXT strings its messages'
// ends cut off; an irregular one decompiles and its script compiles.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "format/message_format.h"
#include "compiler/round_trip_check.h"
#include "compiler/round_trip_file.h"
#include "format/character_mapping.h"
#include "platform/file_error.h"
#include "tools/message_generator/message_generator.h"
#include "tools/message_generator/message_writer.h"
#include "tests/support/workspace.h"

namespace {

using scrivolt::MessageFileKind;
namespace generator = scrivolt::generator;

constexpr std::uint64_t Seeds = 150;

std::string FirstDifference(const generator::Bytes& original, MessageFileKind kind, const std::vector<std::uint8_t>& compiled) {
    return scrivolt::CompareWithOriginal(original, kind, compiled).Text;
}

// A MES file and a BIN container made from one seed, each decompiled and
// compiled back.
void ExpectBothComeBack(const generator::Bytes& mes, const generator::Bytes& bin, bool ansiShift, std::uint64_t seed) {
    EXPECT_EQ(FirstDifference(mes, MessageFileKind::MesBlock,
                              scrivolt::RecompileInMemory(mes, MessageFileKind::MesBlock, ansiShift)),
              "identical")
        << "MES file of seed " << seed;
    EXPECT_EQ(FirstDifference(bin, MessageFileKind::BinContainer,
                              scrivolt::RecompileInMemory(bin, MessageFileKind::BinContainer, ansiShift)),
              "identical")
        << "BIN file of seed " << seed;
}

class RoundTripPropertyTest : public ::testing::TestWithParam<bool> {
protected:
    
};

TEST_P(RoundTripPropertyTest, CanonicalFilesComeBackByteForByte) {
    const bool ansiShift = GetParam();
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(seed);
        const generator::GeneratorOptions options{ansiShift, 512 + 64 * seed, 6};
        const generator::Bytes mes = generator::GenerateMesFile(random, options);
        const generator::Bytes bin = generator::GenerateBinFile(random, options);
        ExpectBothComeBack(mes, bin, ansiShift, seed);
    }
}

// Message 0 is an EXT string that its message's end cuts off (no end mark);
// message 1, a plain string, follows it.
TEST_P(RoundTripPropertyTest, AnExtStringCutOffByItsMessageEndComesBack) {
    generator::Bytes file = {0x02, 0x00, 0x2B, 0x00, 0x2D, 0x00};
    file.insert(file.end(), scrivolt::format::FillerBlock.begin(), scrivolt::format::FillerBlock.end());
    for (const std::uint8_t byte : {0x34, 0x12, 0x78, 0x56, 0x00, 0x80, 0x21, 0xFF, 0xFF, 0x00, 0x00, 0x80})
        file.push_back(byte);
    EXPECT_EQ(FirstDifference(file, MessageFileKind::MesBlock,
                              scrivolt::RecompileInMemory(file, MessageFileKind::MesBlock, GetParam())),
              "identical");
}

// Whatever a damaged file holds, the script that the decompiler writes for it
// compiles. (It need not give the file back: text before a string's first
// line break, stray bytes and broken tables have no notation.)
TEST_P(RoundTripPropertyTest, IrregularFilesDecompileAndTheirScriptsCompile) {
    const bool ansiShift = GetParam();
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(seed + 1000);
        for (const auto& [fileKind, kind] : {std::pair{generator::FileKind::Mes, MessageFileKind::MesBlock},
                                            std::pair{generator::FileKind::Bin, MessageFileKind::BinContainer}}) {
            const generator::Bytes file = generator::GenerateIrregularFile(random, fileKind, 256 + 32 * seed);
            const std::string script = scrivolt::DecompileInMemory(file, kind, ansiShift);
            try {
                scrivolt::CompileInMemory(script, ansiShift);
            } catch (const platform::ConversionError& error) {
                ADD_FAILURE() << "seed " << seed << ": " << error.what();
            }
        }
    }
}

// A file on disk, checked with storage kept from file to file, gets the
// verdict of the round trip in memory: canonical files large enough that the
// compiled file is compared a window at a time and its tables written back
// below the window, the same with one byte changed here and there (in the
// container's table, the blocks' tables and their messages), and irregular
// files of every size.
TEST_P(RoundTripPropertyTest, FilesOnDiskGetTheVerdictOfTheRoundTripInMemory) {
    const bool ansiShift = GetParam();
    const testing_support::Workspace ws;
    const auto path = ws.Path("src/file");
    scrivolt::RoundTripRoom room;
    const auto expectVerdict = [&](const generator::Bytes& file, MessageFileKind kind, const std::string& label) {
        ws.WriteFile("src/file", file);
        const scrivolt::FileVerdict inMemory =
            scrivolt::CompareWithOriginal(file, kind, scrivolt::RecompileInMemory(file, kind, ansiShift));
        const scrivolt::FileVerdict onDisk = scrivolt::CheckMessageFile(path, kind, ansiShift, room);
        EXPECT_EQ(onDisk.Identical, inMemory.Identical) << label;
        EXPECT_EQ(onDisk.Text, inMemory.Text) << label;
    };
    // Two seeds whose containers are over twice the window.
    for (const std::uint64_t seed : {2000, 2002}) {
        generator::Random random(seed);
        const generator::GeneratorOptions options{ansiShift, 700 * 1024, 48, true, generator::Content::Coverage};
        const generator::Bytes bin = generator::GenerateBinFile(random, options);
        expectVerdict(bin, MessageFileKind::BinContainer, "canonical container of seed " + std::to_string(seed));
        std::vector<std::size_t> places = {0, 4, bin.size() / 2, bin.size() - 1};
        const std::size_t blocks = bin[0] | bin[1] << 8;
        for (std::size_t k = 0; k < blocks; ++k) {
            const std::size_t start = bin[4 + 4 * k] | bin[5 + 4 * k] << 8 | bin[6 + 4 * k] << 16;
            places.insert(places.end(), {start, start + 3, start + 100});
        }
        for (const std::size_t at : places) {
            if (at >= bin.size()) continue;
            generator::Bytes changed = bin;
            changed[at] ^= 0x21;
            expectVerdict(changed, MessageFileKind::BinContainer,
                          "seed " + std::to_string(seed) + ", byte " + std::to_string(at) + " changed");
        }
    }
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(seed + 3000);
        for (const auto& [fileKind, kind] : {std::pair{generator::FileKind::Mes, MessageFileKind::MesBlock},
                                            std::pair{generator::FileKind::Bin, MessageFileKind::BinContainer}}) {
            expectVerdict(generator::GenerateIrregularFile(random, fileKind, 64 + 97 * seed), kind,
                          "irregular file of seed " + std::to_string(seed));
        }
    }
}

// An EXT string that its message's end cuts off among its words, as damaged
// files hold them. (One cut after the FF FF of its end mark comes back whole,
// 00 00 added: the notation has no end tag without its word.)
generator::Bytes CutOffExtMessage(generator::Random& random, bool binMode) {
    generator::MessageWriter writer(binMode, false);
    for (std::uint32_t i = random.Between(1, 6); i > 0; --i) {
        std::uint16_t word = random.Word();
        if (word == 0xFFFF || word == 0x8000) word = 0x1234;  // an end mark, or a string's start
        writer.ExtWord(word);
    }
    return writer.Take();
}

// Canonical messages with cut-off EXT strings among them come back byte for
// byte: the EXT string ends with its message, the next message is read as
// text. (The ANSI shift itself gives back only the codes the generator makes
// for it: without the shift every single-byte code comes back; with it, two
// codes meet on one script character, the one that does not come back being
// codes of the characters C0 to FF before the shift: A0 to DF in a .mes file
// and 01 to 40 in a container, which come back as 60 to 9F and 41 to 80.)
TEST_P(RoundTripPropertyTest, CutOffExtStringsAmongCanonicalMessagesComeBack) {
    const bool ansiShift = GetParam();
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(seed + 2000);
        const generator::GeneratorOptions options{ansiShift, 0, 1};
        const auto messages = [&](bool binMode) {
            generator::MessageList list;
            for (std::uint32_t i = random.Between(2, 8); i > 0; --i) {
                list.push_back(random.Percent(40) ? CutOffExtMessage(random, binMode)
                                                  : generator::GenerateMessage(random, binMode, options));
            }
            return list;
        };
        const generator::Bytes mes = generator::LayOutMesBlock(messages(false));
        const std::vector<generator::MessageList> blocks = {messages(true), messages(true)};
        const generator::Bytes bin = generator::LayOutBinContainer(blocks);
        ExpectBothComeBack(mes, bin, ansiShift, seed);
    }
}

INSTANTIATE_TEST_SUITE_P(AnsiShift, RoundTripPropertyTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Shifted" : "Plain"; });

// The ANSI shift changes single-byte characters one for one and nothing else,
// in canonical and damaged files alike: the script decompiled with it follows
// byte for byte from the one without it (the lint's mode check makes it so).
TEST(AnsiShiftProperty, TheScriptWithTheShiftFollowsFromTheOneWithout) {
    const auto shifted = [](std::string text) {
        for (char& c : text) c = static_cast<char>(scrivolt::format::WithAnsiShift(static_cast<std::uint8_t>(c)));
        return text;
    };
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(seed + 3000);
        const generator::GeneratorOptions options{seed % 2 == 0, 512 + 64 * seed, 6};
        const std::pair<generator::Bytes, MessageFileKind> files[] = {
            {generator::GenerateMesFile(random, options), MessageFileKind::MesBlock},
            {generator::GenerateBinFile(random, options), MessageFileKind::BinContainer},
            {generator::GenerateIrregularFile(random, generator::FileKind::Mes, 256 + 32 * seed), MessageFileKind::MesBlock},
            {generator::GenerateIrregularFile(random, generator::FileKind::Bin, 256 + 32 * seed),
             MessageFileKind::BinContainer},
        };
        for (const auto& [file, kind] : files) {
            EXPECT_EQ(scrivolt::DecompileInMemory(file, kind, true), shifted(scrivolt::DecompileInMemory(file, kind, false)))
                << "seed " << seed << (kind == MessageFileKind::MesBlock ? ", MES file" : ", BIN file");
        }
    }
}

}  // namespace
