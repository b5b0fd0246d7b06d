// The generator keeps its coverage: canonical files of each mode show every
// tag of the script notation once decompiled, and irregular files make the
// decoder give each of its reports. (That canonical files come back byte for
// byte is the round-trip property test of the compiler.)
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "decompiler/file_decompiler.h"
#include "platform/byte_source.h"
#include "platform/text_sink.h"
#include "tools/message_generator/message_generator.h"

namespace {

namespace generator = scrivolt::generator;

class CollectingLog : public platform::LogSink {
public:
    void AppendLine(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

// Runs the decoder wholly in memory: the script is returned as text, while the decoder's reports
// go to the caller's log, which may gather them over several files.
std::string Decompile(const generator::Bytes& file, bool container, bool ansiShift, platform::LogSink& log) {
    platform::MemorySource input(file);
    platform::StringSink script;
    const scrivolt::DecompileServices services{log, ansiShift};
    if (container) scrivolt::DecompileBinFile(input, script, services);
    else scrivolt::DecompileMesFile(input, script, services);
    return script.TakeText();
}

// A tag's kind: its name up to the colon ("VAR:", "/JAP:"), the whole tag
// where the name is the kind ("STR:EXT", "AL:VERT"), "FF" for {FFxx}, "/STR:xx"
// for an unknown end code, and "{{" for a literal brace.
std::set<std::string> TagKinds(const std::string& script) {
    // These tags have a colon but must not be cut at it: "AL:VERT" and "AL:HORZ" would both shrink
    // to "AL:" and hide a missing one.
    static const std::set<std::string> whole = {"STR:EXT", "/STR:END", "/STR:NEXT", "AL:VERT", "AL:HORZ"};
    std::set<std::string> kinds;
    for (std::size_t at = script.find('{'); at != std::string::npos; at = script.find('{', at + 1)) {
        if (script.compare(at, 2, "{{") == 0) {
            kinds.insert("{{");
            // Steps over the second brace, which would otherwise be taken for the start of a tag.
            ++at;
            continue;
        }
        const std::string tag = script.substr(at + 1, script.find('}', at) - at - 1);
        // The order of the tests matters: the known end codes must be matched before the "/STR:"
        // prefix claims the rest. A tag such as "VAR:0001" reaches the colon test and is kept as
        // "VAR:".
        if (whole.contains(tag)) kinds.insert(tag);
        else if (tag.starts_with("/STR:")) kinds.insert("/STR:xx");
        else if (tag.find(':') != std::string::npos) kinds.insert(tag.substr(0, tag.find(':') + 1));
        else if (tag.starts_with("FF")) kinds.insert("FF");
        else kinds.insert(tag);
    }
    return kinds;
}

// A JAP run with a line break inside it.
bool HasLineBreakInJapRun(const std::string& script) {
    // Only runs opened by the plain "{JAP}" are examined. The search for "{/JAP" accepts an end
    // tag with or without a colon, and a run with no end tag does not count.
    for (std::size_t at = script.find("{JAP}"); at != std::string::npos; at = script.find("{JAP}", at + 1)) {
        const std::size_t close = script.find("{/JAP", at);
        if (close != std::string::npos && script.substr(at, close - at).find("\r\n") != std::string::npos) return true;
    }
    return false;
}

struct ModeCase {
    const char* Name;
    bool Container;
    bool AnsiShift;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the mode's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ModeCase& mode, std::ostream* out) { *out << mode.Name; }

class CanonicalCoverageTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CanonicalCoverageTest, EveryTagAppears) {
    const ModeCase mode = GetParam();
    std::set<std::string> kinds;
    std::string scripts;
    CollectingLog log;
    // Coverage is asked of the 30 files together, not of each one. The seeds are fixed, so a
    // generator that keeps its choices gives the same files on each run.
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
        generator::Random random(seed);
        const generator::GeneratorOptions options{mode.AnsiShift, 8192, 4};
        const auto file = mode.Container ? generator::GenerateBinFile(random, options)
                                         : generator::GenerateMesFile(random, options);
        const std::string script = Decompile(file, mode.Container, mode.AnsiShift, log);
        // merge moves over only the kinds not yet present, so the set grows to the union over all
        // seeds.
        kinds.merge(TagKinds(script));
        scripts += script;
    }
    std::set<std::string> expected = {
        "{{", "MES:", "/MES:", "@:", "STR", "/STR", "/STR:END", "/STR:NEXT", "/STR:xx", "STR:EXT", "WHITE", "BLUE",
        "RED", "GREEN", "YELLOW", "GRAY", "BROWN", "VAR:", "AL:VERT", "AL:HORZ", "OPT", "/OPT", "YES/NO", "#", "FF",
        "ICO:", "POSY1:", "POSY2:", "LNX1:", "LNX2:", "DRV:", "JAP", "JAP:", "/JAP", "/JAP:", "SPACING", "/SPACING:"};
    // These tags are expected only in the container modes; a plain file is not required to show
    // them.
    if (mode.Container) expected.insert({"BIN:", "/BIN", "DEF"});
    for (const auto& kind : expected) EXPECT_TRUE(kinds.contains(kind)) << kind;
    EXPECT_TRUE(HasLineBreakInJapRun(scripts));
    // The kinds alone cannot show how tags follow each other, so these checks look for
    // neighbouring tags in the joined scripts.
    EXPECT_NE(scripts.find("{MES:0000}{/MES:0000}"), std::string::npos) << "no empty block";
    EXPECT_NE(scripts.find("}{@:0001}"), std::string::npos) << "no empty message";
    EXPECT_NE(scripts.find("{/STR:NEXT}{STR}"), std::string::npos) << "no message of several strings";
    EXPECT_NE(scripts.find("{/STR:NEXT}{STR:EXT}"), std::string::npos) << "no chain of EXT strings";
    // The log has gathered the lines of all 30 files, and none may report a faulty string end,
    // since canonical files are well formed.
    for (const auto& line : log.Lines) EXPECT_EQ(line.find("Ошибка в конце строки!"), std::string::npos) << line;
}

// The last argument names each instance after its mode, so a single one can be picked by a filter,
// as in "Modes/CanonicalCoverageTest.EveryTagAppears/Bin".
INSTANTIATE_TEST_SUITE_P(Modes, CanonicalCoverageTest,
                         ::testing::Values(ModeCase{"Mes", false, false}, ModeCase{"MesShifted", false, true},
                                           ModeCase{"Bin", true, false}, ModeCase{"BinShifted", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(IrregularFilesTest, MeetEveryDecoderReport) {
    CollectingLog log;
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
        generator::Random random(seed);
        // Even seeds make plain files and odd seeds containers, 30 of each.
        const bool container = seed % 2 != 0;
        const auto file = generator::GenerateIrregularFile(random, container ? generator::FileKind::Bin
                                                                             : generator::FileKind::Mes, 4096);
        // The script is dropped on purpose: only the reports left in the log matter here.
        Decompile(file, container, false, log);
    }
    // Fragments of the reports, matched anywhere in a line, so that the changing parts around them
    // do not matter.
    const std::string reports[] = {": Ошибка в конце строки!", " - может ошибка?", " - скорее ошибка.",
                                   ": Получен неизвестный тег {FF", ": Неизвестный управляющий код $"};
    for (const std::string& report : reports) {
        // One line from any of the 60 files is enough for a report to count as seen.
        bool seen = false;
        for (const auto& line : log.Lines) seen = seen || line.find(report) != std::string::npos;
        EXPECT_TRUE(seen) << report;
    }
}

}  // namespace
