// crateling with a standard output that cannot take its lines (a full disk):
// every command fails with exit 1 and says so once on standard error, and the
// files it writes are still written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"
#include "tests/unpacker/archive_builder.h"
#include "tests/unpacker/pack_fixtures.h"

namespace {

using namespace crateling_testing;
using testing_support::ProgramResult;
using testing_support::Workspace;

constexpr const char* FullOutputLine = "crateling: Cannot write \"standard output\": No space left on device (error 28)\r\n";

// Runs crateling in `folder` with its standard output on /dev/full.
ProgramResult RunIntoFullOutput(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" >/dev/full", CRATELING_PATH};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return testing_support::RunProgram("/bin/sh", shell, folder);
}

// An archive of `count` entries named entry_N.mes, each holding its name.
void WriteGame(const Workspace& space, std::size_t count) {
    std::vector<PlacedEntry> entries;
    std::uint32_t offset = static_cast<std::uint32_t>(16 + 16 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "entry_" + std::to_string(i) + ".mes";
        entries.push_back({name, offset, Bytes(name.begin(), name.end())});
        offset += static_cast<std::uint32_t>(name.size());
    }
    space.WriteFile("arc.arc", BuildPlacedDirectory(entries));
    space.WriteFile("msg.arc", BuildPlacedArchive(entries));
}

TEST(CratelingFullOutput, EveryCommandFailsWithOneLineOnStandardError) {
    if (testing_support::OnWindows) GTEST_SKIP() << "/dev/full is POSIX only; the parity tests cover Windows";
    struct Case {
        const char* Name;
        std::vector<std::string> Arguments;
        std::size_t Entries;  // of the game in the folder; 0: none there
        const char* Written;  // a file the run still writes, or nullptr
    };
    const std::vector<Case> cases{
        {"extract", {}, 3, "entry_2.mes"},
        // More lines than the stream holds: it fails on the way, and once only.
        {"extract, many lines", {}, 6000, "entry_5999.mes"},
        {"extract without arc.arc", {}, 0, nullptr},
        {"list", {"list"}, 3, nullptr},
        {"pack", {"pack", "files", "out"}, 3, "out/msg.arc"},
        {"--help", {"--help"}, 0, nullptr},
        {"--version", {"--version"}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Workspace space(false);
        if (c.Entries > 0) WriteGame(space, c.Entries);
        std::filesystem::create_directory(space.Path("files"));
        std::filesystem::create_directory(space.Path("out"));
        const ProgramResult result = RunIntoFullOutput(c.Arguments, space.Root());
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Stderr, FullOutputLine);
        if (c.Written) {
            EXPECT_TRUE(std::filesystem::is_regular_file(space.Path(c.Written))) << c.Written;
        }
    }
}

}  // namespace
