// The translator's whole cycle over an archive with folders: crateling
// extracts it, the tree goes into src/ as it is, scrivolt-cli decompiles,
// one script is edited, scrivolt-cli compiles, and crateling pack puts dst/
// back, every file matched to its entry by its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/workspace.h"
#include "tests/unpacker/pack_fixtures.h"
#include "tools/sample/sample_workspace.h"

namespace {

using namespace crateling_testing;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::Workspace;
namespace fs = std::filesystem;

const fs::path Cli = SCRIVOLT_CLI_PATH;
const fs::path Crateling = CRATELING_PATH;

Bytes SampleFile(const std::string& name) {
    for (const auto& file : scrivolt::sample::SampleFiles())
        if (file.Name == name) return file.Bytes;
    throw std::runtime_error("no sample file " + name);
}

// The entries in the archive's order, each 16-aligned after the table.
std::vector<PlacedEntry> Entries(const std::vector<std::pair<std::string, std::string>>& nameAndSample) {
    std::vector<PlacedEntry> entries;
    std::uint32_t offset = static_cast<std::uint32_t>(16 + 16 * nameAndSample.size());
    for (const auto& [name, sample] : nameAndSample) {
        offset = (offset + 15) / 16 * 16;
        entries.push_back({name, offset, SampleFile(sample)});
        offset += static_cast<std::uint32_t>(entries.back().Data.size());
    }
    return entries;
}

// The data of every entry of an archive, in its order.
std::vector<Bytes> EntryData(const Bytes& archive) {
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(archive.at(at) | archive.at(at + 1) << 8 | archive.at(at + 2) << 16 |
                                          static_cast<std::uint32_t>(archive.at(at + 3)) << 24);
    };
    std::vector<Bytes> data;
    for (std::uint32_t i = 0; i < u32(4); ++i) {
        const std::uint32_t offset = u32(16 + 16 * i), size = u32(16 + 16 * i + 8);
        EXPECT_LE(std::size_t{offset} + size, archive.size());
        data.emplace_back(archive.begin() + offset, archive.begin() + std::min<std::size_t>(offset + size, archive.size()));
    }
    return data;
}

// "Дверь заперта." and "Дверь открыта." in Windows-1251.
const std::string Locked = "\xC4\xE2\xE5\xF0\xFC \xE7\xE0\xEF\xE5\xF0\xF2\xE0.";
const std::string Open = "\xC4\xE2\xE5\xF0\xFC \xEE\xF2\xEA\xF0\xFB\xF2\xE0.";

TEST(ArchiveCycle, EveryEntryComesBackByItsPathAndOnlyTheEditedOneChanges) {
    Workspace space(false);
    // Two entries named dialog.mes in two folders, one edited; a container
    // in a folder of its own; a file at the top.
    const std::vector<PlacedEntry> entries = Entries({{"msg\\jp\\talk\\dialog.mes", "dialog.mes"},
                                                      {"msg\\en\\talk\\dialog.mes", "mixed.mes"},
                                                      {"msg\\menu\\message_00.bin", "message_00.bin"},
                                                      {"names.mes", "names.mes"}});
    fs::create_directories(space.Path("game"));
    space.WriteFile("game/arc.arc", BuildPlacedDirectory(entries));
    const Bytes original = BuildPlacedArchive(entries);
    space.WriteFile("game/msg.arc", original);

    const ProgramResult extracted = RunProgram(Crateling, {}, space.Path("game"));
    ASSERT_EQ(extracted.ExitCode, 0) << extracted.Stdout << extracted.Stderr;
    fs::create_directories(space.Path("work/txt"));
    fs::create_directories(space.Path("work/dst"));
    fs::copy(space.Path("game"), space.Path("work/src"), fs::copy_options::recursive);
    fs::remove(space.Path("work/src/arc.arc"));
    fs::remove(space.Path("work/src/msg.arc"));

    const auto scrivolt = [&](const std::vector<std::string>& arguments) {
        const ProgramResult result = RunProgram(Cli, arguments, space.Path("work"));
        EXPECT_EQ(result.ExitCode, 0) << result.Stdout << result.Stderr;
    };
    scrivolt({"decompile", "--ansi"});
    const std::string script = "work/txt/msg/jp/talk/dialog.mes.txt";
    std::string text = space.ReadText(script);
    ASSERT_NE(text.find(Locked), std::string::npos);
    text.replace(text.find(Locked), Locked.size(), Open);
    space.WriteText(script, text);
    scrivolt({"compile"});
    const Bytes edited = space.ReadFile("work/dst/msg/jp/talk/dialog.mes");
    ASSERT_NE(edited, entries[0].Data);

    const ProgramResult packed = RunProgram(Crateling, {"pack", "--archive", "../game", "dst", "../new"}, space.Path("work"));
    ASSERT_EQ(packed.ExitCode, 0) << packed.Stdout << packed.Stderr;
    const std::vector<Bytes> data = EntryData(space.ReadFile("new/msg.arc"));
    ASSERT_EQ(data.size(), entries.size());
    EXPECT_TRUE(data[0] == edited);
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_TRUE(data[i] == entries[i].Data) << entries[i].Name;
    EXPECT_TRUE(space.ReadFile("game/msg.arc") == original);
}

}  // namespace
