// The one way files are written: the temporary beside the target is created
// new under a name of this process's own, so a link, a hard link or a FIFO
// planted under a name it might take is passed over, never written through or
// waited on; and two outputs of one target at once never share a temporary.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/staged_file.h"
#include "platform/temporary_output.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::Workspace;

void WriteWhole(TemporaryOutput& output, const Bytes& bytes) {
    output.WriteAt(0, bytes.data(), bytes.size());
    output.Commit();
}

TEST(StagedFile, PlantedNamesAreNeitherFollowedNorWaitedOn) {
    if (testing_support::OnWindows) GTEST_SKIP() << "links and FIFOs are made with POSIX calls";
#ifndef _WIN32
    enum class Plant { SymbolicLink, HardLink, Fifo };
    const struct {
        const char* Case;
        Plant Kind;
    } plants[] = {{"symbolic link", Plant::SymbolicLink}, {"hard link", Plant::HardLink}, {"FIFO", Plant::Fifo}};
    const Bytes outsideBytes{'o', 'u', 't'};
    const Bytes script{'n', 'e', 'w', '\r', '\n'};
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.Case);
        const Workspace outside;
        outside.WriteFile("victim", outsideBytes);
        const Workspace ws;
        // The name the old programs used, and the first this process would take.
        const std::string planted[] = {"X.txt.~part", BesideTarget("X.txt", CurrentProcessNumber(), 0).string()};
        for (const std::string& name : planted) {
            const fs::path path = ws.Path("txt/" + name);
            switch (plant.Kind) {
                case Plant::SymbolicLink: fs::create_symlink(outside.Path("victim"), path); break;
                case Plant::HardLink: fs::create_hard_link(outside.Path("victim"), path); break;
                case Plant::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
            }
        }
        TemporaryOutput output(ws.Path("txt/X.txt"));
        for (const std::string& name : planted) EXPECT_NE(output.TemporaryPath().filename().string(), name);
        WriteWhole(output, script);

        EXPECT_EQ(outside.ReadFile("victim"), outsideBytes);
        EXPECT_FALSE(fs::is_symlink(ws.Path("txt/X.txt")));
        EXPECT_TRUE(fs::is_regular_file(ws.Path("txt/X.txt")));
        EXPECT_EQ(fs::hard_link_count(ws.Path("txt/X.txt")), 1u);
        EXPECT_EQ(ws.ReadFile("txt/X.txt"), script);
        for (const std::string& name : planted) {
            const fs::file_status status = fs::symlink_status(ws.Path("txt/" + name));
            EXPECT_EQ(status.type(), plant.Kind == Plant::SymbolicLink ? fs::file_type::symlink
                                     : plant.Kind == Plant::Fifo       ? fs::file_type::fifo
                                                                       : fs::file_type::regular)
                << name << " is left as it was planted";
        }
    }
#endif
}

// Two outputs of one target at once, as two jobs or two programs may have:
// each its own temporary, and the target ends as one of them, whole.
TEST(StagedFile, OutputsOfOneTargetAtOnceHaveTemporariesOfTheirOwn) {
    const Workspace ws;
    TemporaryOutput first(ws.Path("dst/a.mes"));
    TemporaryOutput second(ws.Path("dst/a.mes"));
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    const std::string process = "~" + std::to_string(CurrentProcessNumber()) + "-";
    EXPECT_NE(first.TemporaryPath().filename().string().find(process), std::string::npos) << first.TemporaryPath();
    const Bytes longer(5000, 0x41);
    const Bytes shorter(7, 0x42);
    first.WriteAt(0, longer.data(), longer.size());
    second.WriteAt(0, shorter.data(), shorter.size());
    first.Commit();
    EXPECT_EQ(ws.ReadFile("dst/a.mes"), longer);
    second.Commit();
    EXPECT_EQ(ws.ReadFile("dst/a.mes"), shorter);
    EXPECT_EQ(std::distance(fs::directory_iterator(ws.Path("dst")), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace platform
