// crateling pack and crateling list, run as the translator runs them: the
// real program in a temporary folder, its standard output compared byte for
// byte, its exit code, and every byte of the archive it wrote.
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
#include "tests/support/workspace.h"
#include "tests/unpacker/archive_builder.h"
#include "tests/unpacker/console_lines.h"
#include "tests/unpacker/pack_fixtures.h"

namespace {

using namespace crateling_testing;
using testing_support::ProgramResult;
using testing_support::Workspace;
namespace fs = std::filesystem;

// The lines of a pack run that wrote its archive: `middle` between
// "Packing..." and the count.
std::string PackLines(std::initializer_list<std::string_view> middle, std::size_t replaced, std::size_t total) {
    const std::string count = std::to_string(replaced) + " of " + std::to_string(total) + " entries replaced.";
    return Lines({BannerLine, "", "Packing...", ""}) + Lines(middle) + Lines({"", count, "...done!", ""});
}

// Every name under `folder`, relative to it, in generic form.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        names.insert(testing_support::GenericUtf8(fs::relative(item.path(), folder)));
    }
    return names;
}

void SetU32(Bytes& bytes, std::size_t offset, std::uint32_t value) { StoreU32(bytes, offset, value); }

void Put(Bytes& bytes, std::size_t offset, const Bytes& data) {
    if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size(), 0);
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void Zero(Bytes& bytes, std::size_t from, std::size_t to) {
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to),
              std::uint8_t{0});
}

// Offset and size fields of entry `index` in an archive's table.
void SetPlace(Bytes& archive, std::size_t index, std::uint32_t offset, std::uint32_t size) {
    SetU32(archive, 16 + 16 * index, offset);
    SetU32(archive, 16 + 16 * index + 8, size);
}

class PackRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(space_.Path("files"));
        fs::create_directory(space_.Path("out"));
    }

    void WriteGame(const std::vector<PlacedEntry>& entries, std::size_t fileSize = 0) {
        space_.WriteFile("arc.arc", BuildPlacedDirectory(entries));
        original_ = BuildPlacedArchive(entries, fileSize);
        space_.WriteFile("msg.arc", original_);
    }
    // A file of FILES_DIR; folders on the way are made.
    void WriteReplacement(const std::string& path, const Bytes& bytes) const {
        fs::create_directories(space_.Path("files/" + path).parent_path());
        space_.WriteFile("files/" + path, bytes);
    }

    ProgramResult Pack(const std::string& files = "files", const std::string& out = "out") const {
        return testing_support::RunProgram(CRATELING_PATH, {"pack", files, out}, space_.Root());
    }
    ProgramResult Run(const std::vector<std::string>& arguments, const std::string& folder = "") const {
        return testing_support::RunProgram(CRATELING_PATH, arguments,
                                           folder.empty() ? space_.Root() : space_.Path(folder));
    }
    Bytes Packed() const { return space_.ReadFile("out/msg.arc"); }

    Workspace space_{false};
    Bytes original_;
};

// Four entries at offsets 80, 112, 128 and 160 (alignment 16), with padding
// between them and after the last, up to 176 bytes.
std::vector<PlacedEntry> FourEntries() {
    return {{"a.mes", 80, Filled(20, 0xA1)},
            {"b.mes", 112, Filled(16, 0xB1)},
            {"c.mes", 128, Filled(30, 0xC1)},
            {"d.mes", 160, Filled(10, 0xD1)}};
}

TEST_F(PackRun, WithoutReplacementsTheArchiveIsTheSameByteForByte) {
    WriteGame(FourEntries(), 176);
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({}, 0, 4));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(Packed(), original_);
    EXPECT_EQ(space_.ReadFile("msg.arc"), original_);
    EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{"msg.arc"});
}

TEST_F(PackRun, SmallerAndEqualStayAndLargerMovesToTheAlignedEnd) {
    WriteGame(FourEntries(), 176);
    WriteReplacement("a.mes", Filled(5, 0xA2));
    WriteReplacement("b.mes", Filled(16, 0xB2));
    WriteReplacement("c.mes", Filled(40, 0xC2));  // its slot holds 32
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"a.mes - packed (20 -> 5 bytes)", "b.mes - packed (16 -> 16 bytes)",
                                        "c.mes - packed (30 -> 40 bytes) - moved"},
                                       3, 4));
    EXPECT_EQ(result.ExitCode, 0);

    Bytes expected = original_;
    SetPlace(expected, 0, 80, 5);
    Put(expected, 80, Filled(5, 0xA2));
    Zero(expected, 85, 100);  // freed; the padding after it stays
    Put(expected, 112, Filled(16, 0xB2));
    SetPlace(expected, 2, 176, 40);
    Zero(expected, 128, 158);
    Put(expected, 176, Filled(40, 0xC2));
    EXPECT_EQ(testing_support::ToHex(Packed()), testing_support::ToHex(expected));
    EXPECT_EQ(space_.ReadFile("msg.arc"), original_);
}

TEST_F(PackRun, TheLastEntryGrowsInPlaceAndMovedOnesComeAfterIt) {
    WriteGame(FourEntries(), 170);  // no padding after the last entry
    WriteReplacement("c.mes", Filled(40, 0xC2));
    WriteReplacement("d.mes", Filled(100, 0xD2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"c.mes - packed (30 -> 40 bytes) - moved", "d.mes - packed (10 -> 100 bytes)"},
                                       2, 4));
    EXPECT_EQ(result.ExitCode, 0);

    Bytes expected = original_;
    SetPlace(expected, 3, 160, 100);
    Put(expected, 160, Filled(100, 0xD2));
    SetPlace(expected, 2, 272, 40);  // 260 rounded up to 16
    Zero(expected, 128, 158);
    Put(expected, 272, Filled(40, 0xC2));
    ASSERT_EQ(expected.size(), 312u);
    EXPECT_EQ(testing_support::ToHex(Packed()), testing_support::ToHex(expected));
}

// The alignment is the largest power of two up to 2048 that divides every offset.
TEST_F(PackRun, MovedEntriesTakeTheArchivesAlignmentUpTo2048) {
    WriteGame({{"a.mes", 4096, Filled(100, 0xA1)}, {"b.mes", 8192, Filled(50, 0xB1)}});
    WriteReplacement("a.mes", Filled(5000, 0xA2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"a.mes - packed (100 -> 5000 bytes) - moved"}, 1, 2));
    Bytes expected = original_;
    SetPlace(expected, 0, 10240, 5000);  // 8242 rounded up to 2048, not to 4096
    Zero(expected, 4096, 4196);
    expected.resize(10240, 0);
    Put(expected, 10240, Filled(5000, 0xA2));
    EXPECT_EQ(Packed(), expected);
}

// A replacement may not spill over a kept entry that shares its bytes.
TEST_F(PackRun, EntriesSharingBytesAreNeverOverwritten) {
    // b's data is the second half of a's; the replacement of a fits a's slot
    // up to b's offset only if it does not reach b's bytes.
    WriteGame({{"a.mes", 48, Filled(32, 0xA1)}, {"b.mes", 64, Filled(16, 0xA1)}});
    WriteReplacement("a.mes", Filled(8, 0xA2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"a.mes - packed (32 -> 8 bytes)"}, 1, 2));
    Bytes expected = original_;
    SetPlace(expected, 0, 48, 8);
    Put(expected, 48, Filled(8, 0xA2));
    Zero(expected, 56, 64);  // freed up to b's bytes, which stay
    EXPECT_EQ(Packed(), expected);
}

TEST_F(PackRun, AFileNamedAsTwoEntriesReplacesBoth) {
    WriteGame({{"same.mes", 64, Filled(16, 0x51)}, {"other.mes", 80, Filled(16, 0x0A)}, {"same.mes", 96, Filled(16, 0x52)}});
    WriteReplacement("same.mes", Filled(12, 0x5F));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout,
              PackLines({"same.mes - packed (16 -> 12 bytes)", "same.mes - packed (16 -> 12 bytes)"}, 2, 3));
    EXPECT_EQ(result.ExitCode, 0);
    Bytes expected = original_;
    SetPlace(expected, 0, 64, 12);
    SetPlace(expected, 2, 96, 12);
    Put(expected, 64, Filled(12, 0x5F));
    Zero(expected, 76, 80);
    Put(expected, 96, Filled(12, 0x5F));
    Zero(expected, 108, 112);
    EXPECT_EQ(Packed(), expected);
}

// Two entries stored once (same offset) and replaced by one file keep sharing one copy.
TEST_F(PackRun, EntriesStoredOnceStayStoredOnce) {
    WriteGame({{"dup.mes", 64, Filled(16, 0xD1)}, {"dup.mes", 64, Filled(16, 0xD1)}, {"z.mes", 80, Filled(16, 0x21)}});
    WriteReplacement("dup.mes", Filled(20, 0xD2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"dup.mes - packed (16 -> 20 bytes) - moved",
                                        "dup.mes - packed (16 -> 20 bytes) - moved"},
                                       2, 3));
    Bytes expected = original_;
    SetPlace(expected, 0, 96, 20);
    SetPlace(expected, 1, 96, 20);
    Zero(expected, 64, 80);
    Put(expected, 96, Filled(20, 0xD2));
    EXPECT_EQ(Packed(), expected);
}

TEST_F(PackRun, ANameWithFoldersIsFoundInSubfolders) {
    WriteGame({{"sub\\c.mes", 48, Filled(16, 0xC1)}, {"deep\\er/d.mes", 64, Filled(16, 0xD1)}});
    WriteReplacement("sub/c.mes", Filled(4, 0xC2));
    WriteReplacement("deep/er/d.mes", Filled(4, 0xD2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"sub\\c.mes - packed (16 -> 4 bytes)", "deep\\er/d.mes - packed (16 -> 4 bytes)"},
                                       2, 2));
    EXPECT_EQ(result.ExitCode, 0);
    Bytes expected = original_;
    SetPlace(expected, 0, 48, 4);
    SetPlace(expected, 1, 64, 4);
    Put(expected, 48, Filled(4, 0xC2));
    Zero(expected, 52, 64);
    Put(expected, 64, Filled(4, 0xD2));
    Zero(expected, 68, 80);
    EXPECT_EQ(Packed(), expected);
}

// The flat dst/ folder: a file at the top replaces the one entry whose name
// ends in its name; where several do, it is ignored and listed.
TEST_F(PackRun, FlatFilesMatchByTheLastComponentOfOneEntryOnly) {
    WriteGame({{"a\\x.mes", 80, Filled(16, 0x11)},
               {"b\\x.mes", 96, Filled(16, 0x12)},
               {"c\\y.mes", 112, Filled(16, 0x13)},
               {"top.mes", 128, Filled(16, 0x14)}});
    WriteReplacement("x.mes", Filled(4, 0x21));
    WriteReplacement("y.mes", Filled(4, 0x23));
    WriteReplacement("top.mes", Filled(4, 0x24));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"c\\y.mes - packed (16 -> 4 bytes)", "top.mes - packed (16 -> 4 bytes)",
                                        "x.mes - matches several entries, ignored!"},
                                       2, 4));
    EXPECT_EQ(result.ExitCode, 3);
    Bytes expected = original_;
    SetPlace(expected, 2, 112, 4);
    SetPlace(expected, 3, 128, 4);
    Put(expected, 112, Filled(4, 0x23));
    Zero(expected, 116, 128);
    Put(expected, 128, Filled(4, 0x24));
    Zero(expected, 132, 144);
    EXPECT_EQ(Packed(), expected);
}

// A file under the entry's whole name wins over a flat one; the flat one is listed.
TEST_F(PackRun, AFileUnderTheWholeNameWinsOverAFlatOne) {
    WriteGame({{"sub\\c.mes", 32, Filled(16, 0xC1)}});
    WriteReplacement("sub/c.mes", Filled(4, 0xC2));
    WriteReplacement("c.mes", Filled(4, 0xC3));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"sub\\c.mes - packed (16 -> 4 bytes)",
                                        "c.mes - another file replaces its entry, ignored!"},
                                       1, 1));
    EXPECT_EQ(result.ExitCode, 3);
    const Bytes packed = Packed();
    EXPECT_EQ(Bytes(packed.begin() + 32, packed.begin() + 36), Filled(4, 0xC2));
}

TEST_F(PackRun, FilesNamingNoEntryAreListedAndTheArchiveIsWritten) {
    WriteGame({{"a.mes", 32, Filled(16, 0xA1)}});
    WriteReplacement("a.mes", Filled(16, 0xA2));
    WriteReplacement("zz.mes", Filled(3, 0x01));
    WriteReplacement("sub/a.mes", Filled(3, 0x02));  // the flat rule is for the top only
    WriteReplacement("extra.txt", Filled(3, 0x03));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"a.mes - packed (16 -> 16 bytes)", "extra.txt - not in the archive, ignored!",
                                        "sub/a.mes - not in the archive, ignored!",
                                        "zz.mes - not in the archive, ignored!"},
                                       1, 1));
    EXPECT_EQ(result.ExitCode, 3);
    Bytes expected = original_;
    Put(expected, 32, Filled(16, 0xA2));
    EXPECT_EQ(Packed(), expected);
}

// An unsafe name in the directory is never made into a path: the file it
// would reach outside FILES_DIR is not read, and its entry keeps its bytes.
TEST_F(PackRun, UnsafeNamesInTheDirectoryAreNeverRead) {
    WriteGame({{"..\\secret.mes", 80, Filled(16, 0x51)},
               {"files\\..\\..\\secret.mes", 96, Filled(16, 0x52)},
               {"/secret.mes", 112, Filled(16, 0x53)},
               {"ok.mes", 128, Filled(16, 0x54)}});
    space_.WriteText("secret.mes", "SECRET, NEVER READ");
    WriteReplacement("ok.mes", Filled(16, 0x55));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"ok.mes - packed (16 -> 16 bytes)"}, 1, 4));
    EXPECT_EQ(result.ExitCode, 0);
    Bytes expected = original_;
    Put(expected, 128, Filled(16, 0x55));
    EXPECT_EQ(Packed(), expected);
}

// A top-level file whose name ends only unsafe names replaces nothing.
TEST_F(PackRun, AFlatFileNeverReplacesAnEntryWithAnUnsafeName) {
    WriteGame({{"..\\secret.mes", 48, Filled(16, 0x51)}});
    WriteReplacement("secret.mes", Filled(4, 0x61));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"secret.mes - not in the archive, ignored!"}, 0, 1));
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(Packed(), original_);
}

// Links (to files and to folders) and FIFOs in FILES_DIR are never followed
// or opened, nor waited for; each is listed.
TEST_F(PackRun, LinksAndFifosInTheFilesFolderAreNotRead) {
    if (testing_support::OnWindows) GTEST_SKIP() << "symbolic links and FIFOs are made with POSIX calls";
    WriteGame({{"a.mes", 80, Filled(16, 0xA1)},
               {"sub\\b.mes", 96, Filled(16, 0xB1)},
               {"c.mes", 112, Filled(16, 0xC1)},
               {"d.mes", 128, Filled(16, 0xD1)}});
    space_.WriteText("secret.mes", "SECRET, NEVER READ");
    fs::create_directory(space_.Path("realsub"));
    space_.WriteText("realsub/b.mes", "SECRET TOO");
    fs::create_symlink("../secret.mes", space_.Path("files/a.mes"));
    fs::create_directory_symlink("../realsub", space_.Path("files/sub"));
    ASSERT_EQ(testing_support::RunProgram("/usr/bin/mkfifo", {"files/c.mes"}, space_.Root()).ExitCode, 0);
    WriteReplacement("d.mes", Filled(4, 0xD2));
    const ProgramResult result =
        testing_support::RunProgram("/usr/bin/timeout", {"20", CRATELING_PATH, "pack", "files", "out"}, space_.Root());
    EXPECT_EQ(result.Stdout, PackLines({"d.mes - packed (16 -> 4 bytes)", "a.mes - not a regular file, ignored!",
                                        "c.mes - not a regular file, ignored!", "sub - not a regular file, ignored!"},
                                       1, 4));
    EXPECT_EQ(result.ExitCode, 3);
    Bytes expected = original_;
    SetPlace(expected, 3, 128, 4);
    Put(expected, 128, Filled(4, 0xD2));
    Zero(expected, 132, 144);
    EXPECT_EQ(Packed(), expected);
}

// Names are printed as stored, control bytes as \xHH, on every line.
TEST_F(PackRun, ControlBytesInNamesArePrintedEscaped) {
    if (testing_support::OnWindows) GTEST_SKIP() << "Windows refuses control characters in file names";
    WriteGame({{"bell\x07.mes", 32, Filled(16, 0x01)}});
    WriteReplacement("bell\x07.mes", Filled(2, 0x02));
    WriteReplacement("esc\x1B[2J.mes", Filled(2, 0x03));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"bell\\x07.mes - packed (16 -> 2 bytes)",
                                        "esc\\x1B[2J.mes - not in the archive, ignored!"},
                                       1, 1));
    EXPECT_EQ(result.ExitCode, 3);
}

// The whole cycle's last step: extracting the new archive gives the new
// files and the unchanged ones.
TEST_F(PackRun, ExtractingThePackedArchiveGivesTheNewAndTheUnchangedFiles) {
    const std::vector<PlacedEntry> entries = {{"a.mes", 80, Text("first, as shipped")},
                                              {"sub\\b.mes", 112, Text("second, as shipped")},
                                              {"c.mes", 144, Text("third, as shipped")},
                                              {"message_00.bin", 176, Text("fourth, as shipped")}};
    WriteGame(entries);
    WriteReplacement("a.mes", Text("first, translated, and much longer than the slot it had"));
    WriteReplacement("b.mes", Text("2nd"));  // flat, as in dst/
    const ProgramResult packed = Pack();
    ASSERT_EQ(packed.ExitCode, 0) << packed.Stdout;

    fs::create_directories(space_.Path("check/sub"));
    fs::copy_file(space_.Path("arc.arc"), space_.Path("check/arc.arc"));
    fs::copy_file(space_.Path("out/msg.arc"), space_.Path("check/msg.arc"));
    const ProgramResult extracted = Run({}, "check");
    EXPECT_EQ(extracted.Stdout, Lines({BannerLine, "", "Unpacking...", "", "a.mes", "sub\\b.mes", "c.mes",
                                       "message_00.bin", "", "...done!", ""}));
    EXPECT_EQ(extracted.ExitCode, 0);
    EXPECT_EQ(space_.ReadText("check/a.mes"), "first, translated, and much longer than the slot it had");
    EXPECT_EQ(space_.ReadText("check/sub/b.mes"), "2nd");
    EXPECT_EQ(space_.ReadText("check/c.mes"), "third, as shipped");
    EXPECT_EQ(space_.ReadText("check/message_00.bin"), "fourth, as shipped");
}

TEST_F(PackRun, AnExistingOutputIsReplacedWhole) {
    WriteGame(FourEntries(), 176);
    space_.WriteText("out/msg.arc", "an older archive, longer than nothing at all, to be replaced");
    const ProgramResult result = Pack();
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(Packed(), original_);
    EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{"msg.arc"});
}

// FILES_DIR and OUT_DIR must be folders, and OUT_DIR/msg.arc must not be the
// input by any name: usage errors that read and write nothing.
TEST_F(PackRun, BadFoldersAreUsageErrorsAndWriteNothing) {
    WriteGame(FourEntries(), 176);
    WriteReplacement("a.mes", Filled(4, 0xA2));
    fs::create_directory(space_.Path("linked"));
    fs::create_hard_link(space_.Path("msg.arc"), space_.Path("linked/msg.arc"));
    struct Case {
        const char* Label;
        std::vector<std::string> Arguments;
        bool Posix = false;
    };
    std::vector<Case> cases = {
        {"OUT_DIR missing", {"pack", "files", "nowhere"}},
        {"OUT_DIR is a file", {"pack", "files", "arc.arc"}},
        {"OUT_DIR is the working folder", {"pack", "files", "."}},
        {"OUT_DIR is the working folder by another name", {"pack", "files", "out/.."}},
        {"OUT_DIR/msg.arc is a hard link to msg.arc", {"pack", "files", "linked"}},
        {"FILES_DIR missing", {"pack", "nowhere", "out"}},
        {"FILES_DIR is a file", {"pack", "msg.arc", "out"}},
        {"no folders", {"pack"}},
        {"one folder", {"pack", "files"}},
        {"three folders", {"pack", "files", "out", "more"}},
    };
    if (!testing_support::OnWindows) {
        fs::create_directory(space_.Path("symlinked"));
        fs::create_symlink("../msg.arc", space_.Path("symlinked/msg.arc"));
        fs::create_directory_symlink(".", space_.Path("here"));
        cases.push_back({"OUT_DIR/msg.arc is a symbolic link to msg.arc", {"pack", "files", "symlinked"}});
        cases.push_back({"OUT_DIR is a link to the working folder", {"pack", "files", "here"}});
    }
    const std::set<std::string> before = Listing(space_.Root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const ProgramResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_EQ(result.Stdout, "");
        EXPECT_EQ(result.Stderr.rfind("crateling: ", 0), 0u) << result.Stderr;
        EXPECT_NE(result.Stderr.find("crateling pack FILES_DIR OUT_DIR"), std::string::npos) << result.Stderr;
        EXPECT_EQ(Listing(space_.Root()), before);
        EXPECT_EQ(space_.ReadFile("msg.arc"), original_);
    }
}

TEST_F(PackRun, NamedFailuresWriteNothing) {
    struct Case {
        const char* Label;
        bool WithDirectory;
        bool WithArchive;
        std::string Lines;
        int ExitCode;
    };
    const Case cases[] = {
        {"no arc.arc", false, true, Lines({BannerLine, "", "arc.arc - Error!"}), 1},
        {"no msg.arc", true, false, Lines({BannerLine, "", "Packing...", "", "msg.arc - Error!"}), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteGame(FourEntries(), 176);
        if (!c.WithDirectory) fs::remove(space_.Path("arc.arc"));
        if (!c.WithArchive) fs::remove(space_.Path("msg.arc"));
        const ProgramResult result = Pack();
        EXPECT_EQ(result.Stdout, c.Lines);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_TRUE(fs::is_empty(space_.Path("out")));
    }
}

// A kept entry that reaches past the end of msg.arc cannot be copied, as it
// cannot be extracted: the run stops with the short read, and writes nothing.
TEST_F(PackRun, AnEntryPastTheEndOfTheArchiveStopsTheRun) {
    WriteGame({{"a.mes", 48, Filled(16, 0xA1)}, {"b.mes", 64, Filled(16, 0xB1)}});
    SetPlace(original_, 1, 64, 1000);
    space_.WriteFile("msg.arc", original_);
    WriteReplacement("a.mes", Filled(4, 0xA2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Packing...", "", "a.mes - packed (16 -> 4 bytes)",
                                    "Runtime error 100 at 00020006"}));
    EXPECT_EQ(result.ExitCode, 100);
    EXPECT_TRUE(fs::is_empty(space_.Path("out")));
}

// Where msg.arc cannot be written: a folder of that name, a read-only file.
TEST_F(PackRun, AnOutputThatCannotBeReplacedIsARunTimeError) {
    WriteGame(FourEntries(), 176);
    fs::create_directory(space_.Path("out/msg.arc"));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Packing...", "", "Runtime error  21 at 00030001"}));
    EXPECT_EQ(result.ExitCode, 21);
    EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{"msg.arc"});
    EXPECT_TRUE(fs::is_directory(space_.Path("out/msg.arc")));
}

TEST_F(PackRun, AReadOnlyOutputIsNotReplaced) {
    WriteGame(FourEntries(), 176);
    space_.WriteText("out/msg.arc", "protected");
    fs::permissions(space_.Path("out/msg.arc"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (std::ofstream(space_.Path("out/msg.arc"), std::ios::app)) {
        GTEST_SKIP() << "this user may write read-only files (root)";
    }
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Packing...", "", "Runtime error  13 at 00030001"}));
    EXPECT_EQ(result.ExitCode, 13);
    EXPECT_EQ(space_.ReadText("out/msg.arc"), "protected");
    EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{"msg.arc"});
}

// A write that fails halfway (the file size limit, EFBIG) leaves the previous
// archive as it was and no temporary file.
TEST_F(PackRun, AFailedWriteKeepsThePreviousArchive) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the file size limit is set with the POSIX shell's ulimit";
    WriteGame({{"big.mes", 2048, Filled(4096, 0x42)}});
    WriteReplacement("big.mes", Filled(8, 0x43));
    space_.WriteText("out/msg.arc", "the previous archive");
    const ProgramResult result = testing_support::RunProgram(
        "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" pack files out", CRATELING_PATH}, space_.Root());
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Packing...", "", "big.mes - packed (4096 -> 8 bytes)",
                                    "Runtime error  27 at 00030002"}));
    EXPECT_EQ(result.ExitCode, 27);
    EXPECT_EQ(space_.ReadText("out/msg.arc"), "the previous archive");
    EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{"msg.arc"});
}

// SIGTERM or SIGHUP while the archive is written: the temporary file goes,
// the previous archive stays, and the program ends as the signal ends it.
TEST_F(PackRun, ASignalRemovesTheTemporaryArchive) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the signal is sent by the POSIX shell";
    WriteGame({{"a.mes", 2048, Filled(16, 0xA1)}, {"big.mes", 4096, Filled(std::size_t{160} << 20, 0x42)}});
    WriteReplacement("a.mes", Filled(8, 0xA2));
    space_.WriteText("out/msg.arc", "the previous archive");
    // Starts crateling, waits for its temporary file and sends the signal; the
    // shell's exit code is crateling's.
    // SIGHUP: the terminal closed under it; the shell's own background jobs ignore SIGINT.
    const struct {
        const char* Name;
        int Number;
    } signals[] = {{"TERM", 15}, {"HUP", 1}};
    for (const auto& signal : signals) {
        SCOPED_TRACE(signal.Name);
        const char* script = R"(
"$0" pack files out >/dev/null & pid=$!
while kill -0 "$pid" 2>/dev/null; do
  for f in out/~crateling-*; do [ -e "$f" ] && break 2; done
done
kill -$1 "$pid"
wait "$pid")";
        const ProgramResult result =
            testing_support::RunProgram("/bin/sh", {"-c", script, CRATELING_PATH, signal.Name}, space_.Root());
        EXPECT_EQ(result.ExitCode, 128 + signal.Number) << "crateling ended before " << signal.Name << ", or not by it";
        EXPECT_EQ(space_.ReadText("out/msg.arc"), "the previous archive");
        EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{"msg.arc"});
    }
}

// list: index, offset, size and name, tab-separated, CR LF, no banner.
TEST_F(PackRun, ListPrintsEveryEntry) {
    // Entry 3 has no name in the directory.
    space_.WriteFile("arc.arc", BuildPlacedDirectory({{"a.mes", 0, {}}, {"sub\\b.mes", 0, {}}, {"tab\there.mes", 0, {}}}));
    space_.WriteFile("msg.arc", BuildPlacedArchive({{"a.mes", 80, Filled(20, 0xA1)},
                                                    {"sub\\b.mes", 112, {}},
                                                    {"tab\there.mes", 128, Filled(3, 1)},
                                                    {"", 144, Filled(7, 2)}}));
    const ProgramResult result = Run({"list"});
    EXPECT_EQ(result.Stdout, Lines({"0\t80\t20\ta.mes", "1\t112\t0\tsub\\b.mes", "2\t128\t3\ttab\\x09here.mes",
                                    "3\t144\t7\t"}));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Stderr, "");
    EXPECT_EQ(Listing(space_.Root()), (std::set<std::string>{"arc.arc", "msg.arc", "files", "out"}));
}

TEST_F(PackRun, ListFailsAsExtractionFails) {
    struct Case {
        const char* Label;
        bool WithDirectory;
        bool CutTable;
        std::string Lines;
        int ExitCode;
    };
    const Case cases[] = {
        {"no arc.arc", false, false, Lines({"arc.arc - Error!"}), 1},
        {"no msg.arc", true, false, Lines({"msg.arc - Error!"}), 4},
        {"table cut short", true, true, Lines({"Runtime error 100 at 00020004"}), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteGame(FourEntries(), 176);
        if (!c.WithDirectory) fs::remove(space_.Path("arc.arc"));
        if (c.WithDirectory && !c.CutTable) fs::remove(space_.Path("msg.arc"));
        if (c.CutTable) space_.WriteFile("msg.arc", Bytes(original_.begin(), original_.begin() + 40));
        const ProgramResult result = Run({"list"});
        EXPECT_EQ(result.Stdout, c.Lines);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
    }
    const ProgramResult extra = Run({"list", "more"});
    EXPECT_EQ(extra.ExitCode, 2);
    EXPECT_EQ(extra.Stdout, "");
}

}  // namespace
