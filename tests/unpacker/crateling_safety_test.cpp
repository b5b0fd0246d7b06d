// Crateling against a hostile or unlucky working folder: links, hard links,
// FIFOs and folders where entries go, entries naming its own inputs, names
// that would steer the terminal, failures halfway through a file, and its
// arguments. The real program runs in temporary folders the tests set up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_platform.h"
#include "tests/support/unprivileged.h"
#include "tests/support/workspace.h"
#include "tests/unpacker/archive_builder.h"
#include "tests/unpacker/console_lines.h"

namespace {

using namespace crateling_testing;
using testing_support::ProgramResult;
using testing_support::Workspace;
namespace fs = std::filesystem;

constexpr const char* NoLinks = "symbolic links, hard links and FIFOs are made with POSIX calls";

// arc.arc and msg.arc in `folder` of `space`, one entry per name holding the
// bytes "new " and its name.
void WriteInputs(const Workspace& space, std::string_view folder, const std::vector<std::string>& names) {
    DirectorySection section{"msg", {}};
    std::vector<Bytes> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        section.Files.push_back({static_cast<std::uint16_t>(i), names[i]});
        entries.push_back(Text("new " + names[i]));
    }
    const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    space.WriteFile(prefix + "arc.arc", Gzip(BuildDirectory({section})));
    space.WriteFile(prefix + "msg.arc", BuildMessageArchive(entries));
}

ProgramResult RunIn(const fs::path& folder, const std::vector<std::string>& arguments = {}) {
    return testing_support::RunProgram(CRATELING_PATH, arguments, folder);
}

// Crateling's run ended by `timeout` after 20 s, so that a hang fails the
// test instead of holding it to its own time limit (exit 124 then).
ProgramResult RunWithTimeLimit(const fs::path& folder) {
    return testing_support::RunProgram("/usr/bin/timeout", {"20", CRATELING_PATH}, folder);
}

void MakeFifo(const fs::path& path) {
    ASSERT_EQ(testing_support::RunProgram("/usr/bin/mkfifo", {path.string()}, path.parent_path()).ExitCode, 0);
}

// Every name under `folder`, relative to it, in generic form.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        names.insert(testing_support::GenericUtf8(fs::relative(item.path(), folder)));
    }
    return names;
}

// Every way an entry could reach outside the working folder or over a file
// that is not a plain one of its own, in one run: each is skipped, the run
// goes on and ends with exit 3, and nothing outside or under a link changes.
// The run's lines when every name but the last, "last.mes", is skipped as unsafe.
std::string AllSkippedButLast(const std::vector<std::string>& names) {
    std::string expected = Lines({BannerLine, "", "Unpacking...", ""});
    for (std::size_t i = 0; i + 1 < names.size(); ++i) expected += Lines({names[i] + " - Unsafe name, skipped!"});
    return expected + Lines({"last.mes", "", "...done!", ""});
}

TEST(CratelingUnsafeTarget, LinksFifosFoldersAndItsOwnInputsAreSkipped) {
    if (testing_support::OnWindows) GTEST_SKIP() << NoLinks;
    const Workspace space(false);
    fs::create_directories(space.Path("outside"));
    fs::create_directories(space.Path("work/inner"));
    fs::create_directories(space.Path("work/folder.mes"));
    space.WriteText("outside/victim.txt", "outside, untouched");
    space.WriteText("outside/shared.mes", "shared, untouched");
    space.WriteText("work/inner/real.mes", "real, untouched");
    fs::create_directory_symlink("../outside", space.Path("work/sub"));
    fs::create_directory_symlink("inner", space.Path("work/near"));  // a link even when it stays inside
    fs::create_symlink("../outside/victim.txt", space.Path("work/file_link.mes"));
    fs::create_symlink("../outside/absent.mes", space.Path("work/dangling.mes"));
    fs::create_directory_symlink("../outside/absent", space.Path("work/gone"));  // no folder is made through it
    fs::create_hard_link(space.Path("outside/shared.mes"), space.Path("work/hard.mes"));
    MakeFifo(space.Path("work/fifo.mes"));
    // arc.arc reached through a link to a file whose own name is plain.
    const std::vector<std::string> names = {
        "msg.arc",           ".\\msg.arc",   "arc.arc",       "inner\\real_arc.arc",
        "sub\\victim.txt",   "sub/new.bin",  "near\\real.mes", "file_link.mes",
        "dangling.mes",      "hard.mes",     "fifo.mes",       "folder.mes",
        "sub\\made\\new.mes", "gone\\new.mes", "gone\\made\\new.mes",
        ".",                 "inner\\.",     "inner/",         "last.mes",
    };
    WriteInputs(space, "work", names);
    fs::rename(space.Path("work/arc.arc"), space.Path("work/inner/real_arc.arc"));
    fs::create_symlink("inner/real_arc.arc", space.Path("work/arc.arc"));
    const Bytes directoryBefore = space.ReadFile("work/inner/real_arc.arc");
    const Bytes archiveBefore = space.ReadFile("work/msg.arc");

    const ProgramResult result = RunWithTimeLimit(space.Path("work"));
    EXPECT_EQ(result.Stdout, AllSkippedButLast(names));
    EXPECT_EQ(result.ExitCode, 3);

    EXPECT_EQ(space.ReadFile("work/msg.arc"), archiveBefore);
    EXPECT_EQ(space.ReadFile("work/inner/real_arc.arc"), directoryBefore);
    EXPECT_EQ(space.ReadText("outside/victim.txt"), "outside, untouched");
    EXPECT_EQ(space.ReadText("outside/shared.mes"), "shared, untouched");
    EXPECT_EQ(space.ReadText("work/inner/real.mes"), "real, untouched");
    EXPECT_EQ(Listing(space.Path("outside")), (std::set<std::string>{"victim.txt", "shared.mes"}));
    for (const char* link :
         {"work/sub", "work/near", "work/file_link.mes", "work/dangling.mes", "work/gone", "work/arc.arc"}) {
        EXPECT_TRUE(fs::is_symlink(space.Path(link))) << link;
    }
    EXPECT_EQ(fs::status(space.Path("work/fifo.mes")).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(space.Path("work/folder.mes")));
    EXPECT_EQ(space.ReadText("work/last.mes"), "new last.mes");
}

// What needs no link to set up, on every platform: folders, a hard-linked
// file, and the run's own inputs under any name that reaches them. On Windows
// names are matched without regard to case, a trailing dot is dropped, and
// device names answer in every folder.
TEST(CratelingUnsafeTarget, FoldersHardLinksAndItsOwnInputsAreSkippedEverywhere) {
    const Workspace space(false);
    fs::create_directories(space.Path("outside"));
    fs::create_directories(space.Path("work/folder.mes"));
    space.WriteText("outside/shared.mes", "shared, untouched");
    fs::create_hard_link(space.Path("outside/shared.mes"), space.Path("work/hard.mes"));
    std::vector<std::string> names = {"msg.arc", ".\\msg.arc", "./arc.arc", "folder.mes", ".", "folder.mes\\", "hard.mes"};
    // On Windows a colon names a data stream of the file before it.
    space.WriteText("work/plain.mes", "plain, untouched");
    if (testing_support::OnWindows)
        names.insert(names.end(), {"MSG.ARC", "arc.arc.", "NUL", "folder.mes\\con", "plain.mes:hidden",
                                   "plain.mes::$DATA", "folder.mes:stream\\x.mes"});
    names.push_back("last.mes");
    WriteInputs(space, "work", names);
    const Bytes directoryBefore = space.ReadFile("work/arc.arc");
    const Bytes archiveBefore = space.ReadFile("work/msg.arc");
    // Read-only inputs are still skipped, not refused as files that cannot be written.
    for (const char* input : {"work/arc.arc", "work/msg.arc"}) {
        fs::permissions(space.Path(input), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    const ProgramResult result = RunIn(space.Path("work"));
    EXPECT_EQ(result.Stdout, AllSkippedButLast(names));
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(space.ReadFile("work/msg.arc"), archiveBefore);
    EXPECT_EQ(space.ReadFile("work/arc.arc"), directoryBefore);
    EXPECT_EQ(space.ReadText("outside/shared.mes"), "shared, untouched");
    EXPECT_TRUE(fs::is_empty(space.Path("work/folder.mes")));
    EXPECT_EQ(space.ReadText("work/last.mes"), "new last.mes");
    EXPECT_EQ(space.ReadText("work/plain.mes"), "plain, untouched");
}

// Names are printed as stored except for control bytes, on the entry line
// and on the skipped line alike; the file itself gets the name as stored.
TEST(CratelingNames, ControlBytesArePrintedEscaped) {
    if (testing_support::OnWindows) GTEST_SKIP() << "Windows refuses control characters in file names";
    const Workspace space(false);
    const std::string written = "bell\x07\x1B[2J\r.mes";
    const std::string unsafe = "../\x1B]0;owned\x07.mes";
    WriteInputs(space, "", {written, unsafe});
    const ProgramResult result = RunIn(space.Root());
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", "bell\\x07\\x1B[2J\\x0D.mes",
                                    "../\\x1B]0;owned\\x07.mes - Unsafe name, skipped!", "", "...done!", ""}));
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(space.ReadText(written), "new " + written);
}

// A write that fails halfway (here the file size limit, EFBIG) leaves the
// previous file as it was, and no temporary file behind.
TEST(CratelingHalfWritten, AFailedWriteKeepsThePreviousFile) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the file size limit is set with the POSIX shell's ulimit";
    const Workspace space(false);
    DirectorySection section{"msg", {{0, "small.mes"}, {1, "big.mes"}, {2, "new.mes"}}};
    space.WriteFile("arc.arc", Gzip(BuildDirectory({section})));
    space.WriteFile("msg.arc", BuildMessageArchive({Text("small"), Bytes(4096, 0x5A), Bytes(4096, 0x5B)}));
    space.WriteText("big.mes", "the translator's previous file");
    // An ignored SIGXFSZ stays ignored across exec, so the write fails with EFBIG instead.
    const ProgramResult result = testing_support::RunProgram(
        "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\"", CRATELING_PATH}, space.Root());
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", "small.mes", "big.mes",
                                    "Runtime error  27 at 00030002"}));
    EXPECT_EQ(result.ExitCode, 27);
    EXPECT_EQ(space.ReadText("big.mes"), "the translator's previous file");
    EXPECT_EQ(Listing(space.Root()), (std::set<std::string>{"arc.arc", "msg.arc", "small.mes", "big.mes"}));
}

// A read-only file is not replaced behind its owner's back: the run stops
// with the error of a file that cannot be created, and the file keeps its
// bytes (as root, the run is an unprivileged user's, whom the mode binds).
TEST(CratelingHalfWritten, AReadOnlyFileIsNotReplaced) {
    const Workspace space(false);
    WriteInputs(space, "", {"a.mes", "locked.mes", "c.mes"});
    space.WriteText("locked.mes", "protected");
    fs::permissions(space.Path("locked.mes"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const ProgramResult result = testing_support::RunProgramUnprivileged(CRATELING_PATH, {}, space.Root(), space.Root());
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", "a.mes", "locked.mes",
                                    "Runtime error  13 at 00030001"}));
    EXPECT_EQ(result.ExitCode, 13);
    EXPECT_EQ(space.ReadText("locked.mes"), "protected");
    EXPECT_EQ(Listing(space.Root()), (std::set<std::string>{"arc.arc", "msg.arc", "a.mes", "locked.mes"}));
    fs::permissions(space.Path("locked.mes"), fs::perms::owner_write, fs::perm_options::add);
}

// SIGTERM or SIGHUP while an entry is being written: the temporary file goes,
// every file already there is whole, and the program ends as the signal ends it.
TEST(CratelingHalfWritten, ASignalRemovesTheTemporaryFile) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the signal is sent by the POSIX shell";
    const Workspace space(false);
    constexpr std::size_t EntryCount = 6;
    constexpr std::size_t EntrySize = 24 << 20;  // long enough to catch a write in progress
    DirectorySection section{"msg", {}};
    for (std::size_t i = 0; i < EntryCount; ++i) {
        section.Files.push_back({static_cast<std::uint16_t>(i), "big" + std::to_string(i) + ".mes"});
    }
    space.WriteFile("arc.arc", Gzip(BuildDirectory({section})));
    space.WriteFile("msg.arc", BuildMessageArchive(std::vector<Bytes>(EntryCount, Bytes(EntrySize, 0x33))));
    // Starts crateling, waits for its first temporary file and sends the
    // signal; the shell's exit code is crateling's.
    // SIGHUP: the terminal closed under it; the shell's own background jobs ignore SIGINT.
    const struct {
        const char* Name;
        int Number;
    } signals[] = {{"TERM", 15}, {"HUP", 1}};
    for (const auto& signal : signals) {
        SCOPED_TRACE(signal.Name);
        const char* script = R"(
"$0" & pid=$!
while kill -0 "$pid" 2>/dev/null; do
  for f in ./~crateling-*; do [ -e "$f" ] && break 2; done
done
kill -$1 "$pid"
wait "$pid")";
        const ProgramResult result =
            testing_support::RunProgram("/bin/sh", {"-c", script, CRATELING_PATH, signal.Name}, space.Root());
        EXPECT_EQ(result.ExitCode, 128 + signal.Number) << "crateling ended before " << signal.Name << ", or not by it";
        for (const auto& name : Listing(space.Root())) {
            if (name == "arc.arc" || name == "msg.arc") continue;
            EXPECT_EQ(name.rfind("big", 0), 0u) << name << " left behind";
            EXPECT_EQ(fs::file_size(space.Path(name)), EntrySize) << name;
        }
    }
}

// An input that is a FIFO fails by its name at once: opening it must not
// wait for a writer that never comes.
TEST(CratelingInputs, FifoInputsGiveTheirNamedFailure) {
    if (testing_support::OnWindows) GTEST_SKIP() << NoLinks;
    struct Case {
        const char* Fifo;
        std::string_view LastLines;
        int ExitCode;
    };
    const std::string arcError = Lines({"arc.arc - Error!"});
    const std::string archiveError = Lines({"Unpacking...", "", "msg.arc - Error!"});
    const Case cases[] = {{"arc.arc", arcError, 1}, {"msg.arc", archiveError, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fifo);
        const Workspace space(false);
        WriteInputs(space, "", {"a.mes"});
        fs::remove(space.Path(c.Fifo));
        MakeFifo(space.Path(c.Fifo));
        const ProgramResult result = RunWithTimeLimit(space.Root());
        EXPECT_EQ(result.Stdout, Lines({BannerLine, ""}) + std::string(c.LastLines));
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_FALSE(space.Exists("a.mes"));
    }
}

// --help, -h and --version answer and touch nothing; any other argument is a
// usage error on standard error that extracts nothing.
TEST(CratelingArguments, OptionsAnswerAndExtractNothing) {
    struct Case {
        std::vector<std::string> Arguments;
        std::string_view FirstLine;  // of standard output; empty: a usage error
        int ExitCode;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: crateling [--help | --version]", 0},
        {{"-h"}, "Usage: crateling [--help | --version]", 0},
        {{"--version"}, "Crateling 1.00", 0},
        {{"--bogus"}, "", 2},
        {{"a.mes"}, "", 2},
        {{"--help", "extra"}, "", 2},
        {{"-H"}, "", 2},
        {{""}, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.front());
        const Workspace space(false);
        WriteInputs(space, "", {"a.mes"});
        const ProgramResult result = RunIn(space.Root(), c.Arguments);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(Listing(space.Root()), (std::set<std::string>{"arc.arc", "msg.arc"}));
        if (c.ExitCode == 0) {
            EXPECT_EQ(result.Stdout.substr(0, c.FirstLine.size() + 2), std::string(c.FirstLine) + "\r\n");
            EXPECT_EQ(result.Stdout.find(BannerLine), std::string::npos);
            EXPECT_EQ(result.Stderr, "");
        } else {
            EXPECT_EQ(result.Stdout, "");
            EXPECT_NE(result.Stderr.find("Usage: crateling"), std::string::npos) << result.Stderr;
        }
    }
}

}  // namespace
