// The committed sample workspace is exactly what the generator makes, and it
// keeps its promises: every file round-trips with and without the ANSI shift,
// and decompiling it shows each decoder report that round-trippable content
// can produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "compiler/round_trip_check.h"
#include "decompiler/file_decompiler.h"
#include "platform/byte_source.h"
#include "platform/text_sink.h"
#include "run_control/workspace_settings.h"
#include "tests/support/workspace.h"
#include "tools/sample/sample_workspace.h"

namespace {

namespace fs = std::filesystem;
using scrivolt::MessageFileKind;

const fs::path SampleSource = fs::path(SCRIVOLT_SAMPLE_DIR) / "src";

// The match is case-sensitive, and a name without this ending counts as a message block.
MessageFileKind KindOf(const std::string& name) {
    return name.ends_with(".bin") ? MessageFileKind::BinContainer : MessageFileKind::MesBlock;
}

// A file that cannot be opened gives empty bytes rather than an error, so the caller checks that
// it exists first.
testing_support::Bytes ReadCommitted(const std::string& name) {
    std::ifstream in(SampleSource / name, std::ios::binary);
    return testing_support::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empty when equal, else where the two first part.
std::string FirstDifference(const testing_support::Bytes& committed, const testing_support::Bytes& generated) {
    // With both ends given, mismatch stops at the shorter sequence. If 3 committed bytes begin 5
    // generated ones, c is at its end but g is not, and the text reads "sizes 3/5, first
    // difference at offset 3".
    const auto [c, g] = std::mismatch(committed.begin(), committed.end(), generated.begin(), generated.end());
    if (c == committed.end() && g == generated.end()) return "";
    return "sizes " + std::to_string(committed.size()) + "/" + std::to_string(generated.size()) +
           ", first difference at offset " + std::to_string(c - committed.begin());
}

TEST(SampleWorkspaceTest, CommittedFilesAreWhatTheGeneratorMakes) {
    std::set<std::string> generated;
    for (const auto& file : scrivolt::sample::SampleFiles()) {
        generated.insert(file.Name);
        // A missing file ends the test here, while differing bytes are only noted, so one run can
        // report several changed files.
        ASSERT_TRUE(fs::exists(SampleSource / file.Name)) << file.Name << " is missing; run make-sample";
        EXPECT_EQ(FirstDifference(ReadCommitted(file.Name), file.Bytes), "")
            << file.Name << " has drifted from the generator; run make-sample";
    }
    // The loop above cannot notice a leftover file that the generator no longer makes; comparing
    // the two sets of names does. A subfolder in src would also count as an extra name.
    std::set<std::string> committed;
    for (const auto& entry : fs::directory_iterator(SampleSource)) committed.insert(entry.path().filename().string());
    EXPECT_EQ(committed, generated);
}

// Works on the generator's bytes in memory; the test above ties those to the committed files. A
// failure prints the comparison's text in place of "identical", with the file and the shift
// setting.
TEST(SampleWorkspaceTest, EveryFileRoundTripsWithAndWithoutTheAnsiShift) {
    for (const bool ansiShift : {false, true}) {
        for (const auto& file : scrivolt::sample::SampleFiles()) {
            const auto kind = KindOf(file.Name);
            const auto compiled = scrivolt::RecompileInMemory(file.Bytes, kind, ansiShift);
            EXPECT_EQ(scrivolt::CompareWithOriginal(file.Bytes, kind, compiled).Text, "identical")
                << file.Name << (ansiShift ? " with" : " without") << " the ANSI shift";
        }
    }
}

class CollectingLog : public platform::LogSink {
public:
    void AppendLine(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

// One log gathers the reports of all samples, so an expected line may come from any of them;
// neither order nor repetition matters. The scripts themselves are thrown away.
TEST(SampleWorkspaceTest, DecompilingShowsTheDecoderReports) {
    CollectingLog log;
    for (const auto& file : scrivolt::sample::SampleFiles()) {
        platform::MemorySource input(file.Bytes);
        platform::StringSink script;
        const scrivolt::DecompileServices services{log, true};
        if (KindOf(file.Name) == MessageFileKind::BinContainer) scrivolt::DecompileBinFile(input, script, services);
        else scrivolt::DecompileMesFile(input, script, services);
    }
    // Each entry must equal a whole logged line, including the "8: " prefix where there is one, so
    // rewording a decoder report means changing it here too. A new report needs both a sample that
    // triggers it and an entry in this list.
    for (const std::string expected : {"8: Получен неизвестный тег {FF05}, бывает...",
                                       "8: Неизвестный управляющий код $E5, бывает...",
                                       "Неизвестный конечный код: $55 - может ошибка?",
                                       "Неизвестный конечный код: $33 - скорее ошибка."}) {
        EXPECT_NE(std::find(log.Lines.begin(), log.Lines.end(), expected), log.Lines.end()) << expected;
    }
}

// The sample's Russian text is written for the ANSI shift: its settings file
// says so, and the window sets its box from it, whatever the user left there.
TEST(SampleWorkspaceTest, TheSampleFolderRecordsTheAnsiShift) {
    // An empty optional does not equal one that holds true, so a setting that was never recorded
    // fails here just as false does.
    EXPECT_EQ(scrivolt::ReadWorkspaceSettings(SCRIVOLT_SAMPLE_DIR).AnsiShift, std::optional<bool>(true));
}

}  // namespace
