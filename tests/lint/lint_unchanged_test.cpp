// What the decompiler writes, left as it is, gives no finding: canonical and
// irregular generated files, the sample workspace, with and without the ANSI
// shift, with the original at hand and (for canonical files) without it.
#include <gtest/gtest.h>

#include <string>

#include "compiler/round_trip_check.h"
#include "lint/script_lint.h"
#include "tests/lint/lint_fixture.h"
#include "tools/message_generator/message_generator.h"
#include "tests/support/workspace.h"
#include "tools/sample/sample_workspace.h"

namespace {

using scrivolt::MessageFileKind;
using scrivolt::lint::LintOptions;
using scrivolt::lint::LintScript;
using scrivolt::lint::OriginalFile;
namespace generator = scrivolt::generator;

constexpr std::uint64_t Seeds = 60;

// Every finding of an unchanged script, as "LINE:COLUMN CHECK TEXT".
std::string FindingsOf(const generator::Bytes& file, MessageFileKind kind, bool ansiShift, bool withOriginal) {
    const std::string script = scrivolt::DecompileInMemory(file, kind, ansiShift);
    const OriginalFile original{file, kind};
    LintOptions options;
    options.AnsiShift = ansiShift;
    const auto result = LintScript(script, withOriginal ? &original : nullptr, options);
    std::string shown;
    for (const auto& finding : result.Findings)
        shown += std::to_string(finding.Line) + ":" + std::to_string(finding.Column) + " " +
                 std::string(finding.Check) + " " + finding.Text + "\n";
    if (withOriginal) {
        EXPECT_EQ(result.DifferingMessages, 0u);
    }
    return shown;
}

class UnchangedScripts : public ::testing::TestWithParam<bool> {};

TEST_P(UnchangedScripts, CanonicalFilesGiveNoFinding) {
    const bool ansi = GetParam();
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(seed);
        const generator::GeneratorOptions options{ansi, 512 + 64 * seed, 6};
        const generator::Bytes mes = generator::GenerateMesFile(random, options);
        const generator::Bytes bin = generator::GenerateBinFile(random, options);
        for (const bool withOriginal : {true, false}) {
            EXPECT_EQ(FindingsOf(mes, MessageFileKind::MesBlock, ansi, withOriginal), "") << "MES, seed " << seed;
            EXPECT_EQ(FindingsOf(bin, MessageFileKind::BinContainer, ansi, withOriginal), "") << "BIN, seed " << seed;
        }
    }
}

// Broken tables, cut strings, unknown codes: the script is not what a
// compile gives back, but the translator did not make it so.
TEST_P(UnchangedScripts, IrregularFilesGiveNoFindingAgainstTheirOriginal) {
    const bool ansi = GetParam();
    for (std::uint64_t seed = 0; seed < Seeds; ++seed) {
        generator::Random random(1000 + seed);
        for (const auto kind : {generator::FileKind::Mes, generator::FileKind::Bin}) {
            const generator::Bytes file = generator::GenerateIrregularFile(random, kind, 256 + 32 * seed);
            const auto fileKind = kind == generator::FileKind::Mes ? MessageFileKind::MesBlock : MessageFileKind::BinContainer;
            EXPECT_EQ(FindingsOf(file, fileKind, ansi, true), "") << "seed " << seed;
        }
    }
}

TEST_P(UnchangedScripts, TheSampleWorkspaceGivesNoFinding) {
    const bool ansi = GetParam();
    for (const auto& sample : scrivolt::sample::SampleFiles()) {
        const auto kind = sample.Name.ends_with(".bin") ? MessageFileKind::BinContainer : MessageFileKind::MesBlock;
        EXPECT_EQ(FindingsOf(sample.Bytes, kind, ansi, true), "") << sample.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(AnsiShift, UnchangedScripts, ::testing::Bool());

// The script told against the original as that is decompiled, from memory or
// from its file: only the whole script as the decompiler writes it with the
// setting reads as it.
TEST(OriginalReadsAs, OnlyTheWholeScriptWithItsSettingReadsAsTheOriginal) {
    const auto file = lint_testing::DialogFile(MessageFileKind::BinContainer, true);
    const testing_support::Workspace workspace;
    workspace.WriteFile("src/message_000.bin", file);
    const OriginalFile inMemory{file, MessageFileKind::BinContainer};
    const OriginalFile onDisk{workspace.Path("src/message_000.bin"), MessageFileKind::BinContainer};
    const std::string shifted = scrivolt::DecompileInMemory(file, MessageFileKind::BinContainer, true);
    const std::string plain = scrivolt::DecompileInMemory(file, MessageFileKind::BinContainer, false);
    ASSERT_NE(shifted, plain);
    std::string changed = shifted;
    changed[changed.size() / 2] ^= 1;
    struct Case {
        const char* Name;
        std::string Script;
        bool AnsiShift;
        bool Reads;
    };
    const Case cases[] = {
        {"as decompiled with the shift", shifted, true, true},
        {"as decompiled without it", plain, false, true},
        {"with the other setting", plain, true, false},
        {"shifted, read without the shift", shifted, false, false},
        {"its last byte cut off", shifted.substr(0, shifted.size() - 1), true, false},
        {"a byte more at its end", shifted + "x", true, false},
        {"a byte changed in the middle", changed, true, false},
        {"empty", "", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inMemory.ReadsAs(c.Script, c.AnsiShift), c.Reads) << c.Name << ", in memory";
        EXPECT_EQ(onDisk.ReadsAs(c.Script, c.AnsiShift), c.Reads) << c.Name << ", from its file";
    }
}

}  // namespace
