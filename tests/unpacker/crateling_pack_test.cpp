// crateling pack and crateling list, run as the translator runs them: the
// real program in a temporary folder, its standard output compared byte for
// byte, its exit code, and every byte of the archive it wrote.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/unpacker/pack_fixtures.h"

namespace {

using namespace crateling_testing;
using testing_support::ProgramResult;
using testing_support::Workspace;
namespace fs = std::filesystem;

// The lines of a pack run that wrote its archive: `middle` between
// "Packing..." and the count.
std::string PackLines(std::initializer_list<std::string_view> middle, std::size_t replaced, std::size_t total,
                      std::size_t unchanged = 0) {
    std::string count = std::to_string(replaced) + " of " + std::to_string(total) + " entries replaced";
    if (unchanged > 0) count += ", " + std::to_string(unchanged) + " unchanged";
    return Lines({BannerLine, "", "Packing...", ""}) + Lines(middle) + Lines({"", count + ".", "...done!", ""});
}

// The lines of a pack run whose FILES_DIR, "files", matched no entry.
std::string NothingMatchedLines(std::initializer_list<std::string_view> middle, std::size_t total) {
    const std::string count = "0 of " + std::to_string(total) + " entries replaced.";
    return Lines({BannerLine, "", "Packing...", ""}) + Lines(middle) +
           Lines({"", count, "No file of files matches an entry, nothing replaced!", "...done!", ""});
}

// Every name under `folder`, relative to it, in generic form.
std::set<std::string> Listing(const fs::path& folder) {
    // Folders are listed as well as files, and links to folders are not entered. Tests compare the
    // whole set, so a leftover temporary file shows up as an extra name.
    std::set<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        names.insert(testing_support::GenericUtf8(fs::relative(item.path(), folder)));
    }
    return names;
}

void SetU32(Bytes& bytes, std::size_t offset, std::uint32_t value) { StoreU32(bytes, offset, value); }

void Put(Bytes& bytes, std::size_t offset, const Bytes& data) {
    // Writing past the end grows the buffer, and any gap between the old end and `offset` becomes
    // zero bytes. Bytes after the written range are kept.
    if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size(), 0);
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Clears the half-open range from `from` up to, but not including, `to`. Unlike Put it does not
// grow the buffer, so `to` may not exceed the size.
void Zero(Bytes& bytes, std::size_t from, std::size_t to) {
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to),
              std::uint8_t{0});
}

// Offset and size fields of entry `index` in an archive's table.
void SetPlace(Bytes& archive, std::size_t index, std::uint32_t offset, std::uint32_t size) {
    // Rows of 16 bytes follow a 16-byte header, so entry 2 has its offset at 48 and its size at
    // 56. The other bytes of the row are left as they were.
    SetU32(archive, 16 + 16 * index, offset);
    SetU32(archive, 16 + 16 * index + 8, size);
}

class PackRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(space_.Path("files"));
        fs::create_directory(space_.Path("out"));
    }

    // The directory and the archive come from the same list, which keeps names and table rows in
    // step. Each call writes both files again, so a loop can remove one of them and start afresh
    // on its next pass.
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
    // Pack, but a run that starts writing gigabytes (on POSIX) stops at the
    // file size limit with another line than the refusals expected.
    ProgramResult PackWithinFileLimit() const {
        if (testing_support::OnWindows) return Pack();
        return testing_support::RunProgram(
            "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 65536; exec \"$0\" pack files out", CRATELING_PATH},
            space_.Root());
    }

    Workspace space_{false};
    // The archive as WriteGame last built it. It serves both as the base for expected results and
    // as proof that the input was not modified.
    Bytes original_;
};

// Four entries at offsets 80, 112, 128 and 160 (alignment 16), with padding
// between them and after the last, up to 176 bytes.
std::vector<PlacedEntry> FourEntries() {
    // The table ends at 16 + 4 * 16 = 80, where a.mes begins. In a file of 176 bytes the slots are
    // 32, 16, 32 and 16 bytes long, so b.mes fills its slot exactly while the others leave 12, 2
    // and 6 bytes of padding.
    return {{"a.mes", 80, Filled(20, 0xA1)},
            {"b.mes", 112, Filled(16, 0xB1)},
            {"c.mes", 128, Filled(30, 0xC1)},
            {"d.mes", 160, Filled(10, 0xD1)}};
}

// An empty FILES_DIR (most often the wrong one) gives back the archive as it
// was, and says so as a failure.
TEST_F(PackRun, WithoutReplacementsTheArchiveIsTheSameByteForByte) {
    WriteGame(FourEntries(), 176);
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, NothingMatchedLines({}, 4));
    EXPECT_EQ(result.ExitCode, 3);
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
    // 5 bytes fit the 32-byte slot of a.mes and 16 just fit that of b.mes. For c.mes, 40 bytes
    // exceed the 160 - 128 = 32 available, so it moves.
    EXPECT_EQ(result.Stdout, PackLines({"a.mes - packed (20 -> 5 bytes)", "b.mes - packed (16 -> 16 bytes)",
                                        "c.mes - packed (30 -> 40 bytes) - moved"},
                                       3, 4));
    EXPECT_EQ(result.ExitCode, 0);

    Bytes expected = original_;
    SetPlace(expected, 0, 80, 5);
    Put(expected, 80, Filled(5, 0xA2));
    Zero(expected, 85, 100);  // freed; the padding after it stays
    // The size is the same as before, so the table row of b.mes needs no edit.
    Put(expected, 112, Filled(16, 0xB2));
    // The archive ends at 176, already a multiple of 16, so the moved data starts right there. The
    // 30 bytes it used to fill, from 128 to 158, are cleared.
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
    // Lines follow the order of the table, even though c.mes is placed after d.mes in the file.
    EXPECT_EQ(result.Stdout, PackLines({"c.mes - packed (30 -> 40 bytes) - moved", "d.mes - packed (10 -> 100 bytes)"},
                                       2, 4));
    EXPECT_EQ(result.ExitCode, 0);

    Bytes expected = original_;
    // Nothing follows d.mes, so it can grow where it is, from 160 to 260.
    SetPlace(expected, 3, 160, 100);
    Put(expected, 160, Filled(100, 0xD2));
    // The place of c.mes depends on the new end of d.mes, so the growth of the last entry has to
    // be settled before any entry is moved.
    SetPlace(expected, 2, 272, 40);  // 260 rounded up to 16
    Zero(expected, 128, 158);
    Put(expected, 272, Filled(40, 0xC2));
    // 272 + 40 = 312. This checks the expected bytes themselves before they are compared with the
    // output.
    ASSERT_EQ(expected.size(), 312u);
    EXPECT_EQ(testing_support::ToHex(Packed()), testing_support::ToHex(expected));
}

// The alignment is the largest power of two up to 2048 that divides every offset.
TEST_F(PackRun, MovedEntriesTakeTheArchivesAlignmentUpTo2048) {
    // Both offsets are multiples of 4096, so the cap of 2048 makes a difference. The slot of a.mes
    // holds 8192 - 4096 = 4096 bytes, too few for 5000.
    WriteGame({{"a.mes", 4096, Filled(100, 0xA1)}, {"b.mes", 8192, Filled(50, 0xB1)}});
    WriteReplacement("a.mes", Filled(5000, 0xA2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"a.mes - packed (100 -> 5000 bytes) - moved"}, 1, 2));
    Bytes expected = original_;
    // The data ends at 8192 + 50 = 8242. The next multiple of 2048 is 10240, while rounding to
    // 4096 would give 12288.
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
    // The count is of entries, not of files: one file replaces two of the three.
    EXPECT_EQ(result.Stdout,
              PackLines({"same.mes - packed (16 -> 12 bytes)", "same.mes - packed (16 -> 12 bytes)"}, 2, 3));
    EXPECT_EQ(result.ExitCode, 0);
    Bytes expected = original_;
    // The two entries have different offsets, so each keeps its place and gets its own copy of the
    // 12 bytes.
    SetPlace(expected, 0, 64, 12);
    SetPlace(expected, 2, 96, 12);
    Put(expected, 64, Filled(12, 0x5F));
    Zero(expected, 76, 80);
    Put(expected, 96, Filled(12, 0x5F));
    // The last entry shrinks too, but the archive is not cut short: its final 4 bytes are cleared
    // and the size stays 112.
    Zero(expected, 108, 112);
    EXPECT_EQ(Packed(), expected);
}

// Two entries stored once (same offset) and replaced by one file keep sharing one copy.
TEST_F(PackRun, EntriesStoredOnceStayStoredOnce) {
    // The shared slot runs from 64 to z.mes at 80, so it holds 16 bytes and the 20 new ones must
    // move.
    WriteGame({{"dup.mes", 64, Filled(16, 0xD1)}, {"dup.mes", 64, Filled(16, 0xD1)}, {"z.mes", 80, Filled(16, 0x21)}});
    WriteReplacement("dup.mes", Filled(20, 0xD2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"dup.mes - packed (16 -> 20 bytes) - moved",
                                        "dup.mes - packed (16 -> 20 bytes) - moved"},
                                       2, 3));
    Bytes expected = original_;
    // Both rows point at the one copy at 96. A second copy would start at 128, the next multiple
    // of 16 after 96 + 20 = 116.
    SetPlace(expected, 0, 96, 20);
    SetPlace(expected, 1, 96, 20);
    Zero(expected, 64, 80);
    Put(expected, 96, Filled(20, 0xD2));
    EXPECT_EQ(Packed(), expected);
}

TEST_F(PackRun, ANameWithFoldersIsFoundInSubfolders) {
    // A backslash and a slash in a stored name both separate folders when the file is looked up,
    // even when mixed in one name. The printed line keeps the name as stored.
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

// Entries of the same name in different folders: each file finds its own by
// its path, and the same name at the top matches several and is ignored.
TEST_F(PackRun, SameNamedEntriesInTwoFoldersArePackedByPath) {
    WriteGame({{"msg\\town\\talk.mes", 64, Filled(16, 0x11)},
               {"msg\\castle\\talk.mes", 80, Filled(16, 0x12)},
               {"msg\\castle\\gate.mes", 96, Filled(16, 0x13)}});
    WriteReplacement("msg/town/talk.mes", Filled(4, 0x21));
    WriteReplacement("msg/castle/talk.mes", Filled(8, 0x22));
    WriteReplacement("talk.mes", Filled(2, 0x23));
    WriteReplacement("gate.mes", Filled(2, 0x24));  // one entry ends so: the flat rule still holds
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"msg\\town\\talk.mes - packed (16 -> 4 bytes)",
                                        "msg\\castle\\talk.mes - packed (16 -> 8 bytes)",
                                        "msg\\castle\\gate.mes - packed (16 -> 2 bytes)",
                                        "talk.mes - matches several entries, ignored!"},
                                       3, 3));
    EXPECT_EQ(result.ExitCode, 3);
    Bytes expected = original_;
    SetPlace(expected, 0, 64, 4);
    SetPlace(expected, 1, 80, 8);
    SetPlace(expected, 2, 96, 2);
    Put(expected, 64, Filled(4, 0x21));
    Zero(expected, 68, 80);
    Put(expected, 80, Filled(8, 0x22));
    Zero(expected, 88, 96);
    Put(expected, 96, Filled(2, 0x24));
    Zero(expected, 98, 112);
    EXPECT_EQ(Packed(), expected);
}

// A file that holds its entry's bytes already is no replacement: the entry
// is listed as unchanged, counted apart, and keeps its place.
TEST_F(PackRun, FilesEqualToTheirEntriesLeaveThemUnchanged) {
    struct Case {
        const char* Label;
        Bytes B;  // the file for b.mes, whose entry holds 16 x B1
        std::string Lines;
    };
    Bytes lastDiffers = Filled(16, 0xB1);
    lastDiffers.back() = 0xB2;
    const Case cases[] = {
        {"equal", Filled(16, 0xB1), PackLines({"a.mes - packed (20 -> 4 bytes)", "b.mes - unchanged"}, 1, 4, 1)},
        {"last byte differs", lastDiffers,
         PackLines({"a.mes - packed (20 -> 4 bytes)", "b.mes - packed (16 -> 16 bytes)"}, 2, 4)},
        {"one byte short", Filled(15, 0xB1),
         PackLines({"a.mes - packed (20 -> 4 bytes)", "b.mes - packed (16 -> 15 bytes)"}, 2, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteGame(FourEntries(), 176);
        WriteReplacement("a.mes", Filled(4, 0xA2));
        WriteReplacement("b.mes", c.B);
        const ProgramResult result = Pack();
        EXPECT_EQ(result.Stdout, c.Lines);
        EXPECT_EQ(result.ExitCode, 0);
        const Bytes packed = Packed();
        EXPECT_EQ(Bytes(packed.begin() + 112, packed.begin() + 112 + static_cast<std::ptrdiff_t>(c.B.size())), c.B);
    }
    // Every file equal: nothing is replaced, yet every file matched.
    fs::remove(space_.Path("files/a.mes"));
    WriteReplacement("b.mes", Filled(16, 0xB1));
    WriteReplacement("d.mes", Filled(10, 0xD1));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"b.mes - unchanged", "d.mes - unchanged"}, 0, 4, 2));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(Packed(), original_);
}

// OUT_DIR is made when missing (its parent must be there: see the usage
// errors), and --archive names the folder of arc.arc and msg.arc, so that
// pack runs from the translation folder.
TEST_F(PackRun, PacksFromTheTranslationFolderIntoANewOutDir) {
    fs::create_directories(space_.Path("game"));
    fs::create_directories(space_.Path("work/dst/sub"));
    const std::vector<PlacedEntry> entries = {{"a.mes", 48, Filled(16, 0xA1)}, {"sub\\b.mes", 64, Filled(16, 0xB1)}};
    space_.WriteFile("game/arc.arc", BuildPlacedDirectory(entries));
    original_ = BuildPlacedArchive(entries);
    space_.WriteFile("game/msg.arc", original_);
    space_.WriteFile("work/dst/sub/b.mes", Filled(4, 0xB2));
    struct Case {
        const char* Label;
        std::vector<std::string> Arguments;
        const char* Out;
    };
    const Case cases[] = {
        {"--archive first", {"pack", "--archive", "../game", "dst", "new"}, "work/new"},
        {"--archive last, OUT_DIR with a slash", {"pack", "dst", "../game/new/", "--archive", "../game"}, "game/new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const ProgramResult result = Run(c.Arguments, "work");
        EXPECT_EQ(result.Stdout, PackLines({"sub\\b.mes - packed (16 -> 4 bytes)"}, 1, 2));
        EXPECT_EQ(result.ExitCode, 0);
        Bytes expected = original_;
        SetPlace(expected, 1, 64, 4);
        Put(expected, 64, Filled(4, 0xB2));
        Zero(expected, 68, 80);
        EXPECT_EQ(space_.ReadFile(std::string(c.Out) + "/msg.arc"), expected);
        EXPECT_EQ(Listing(space_.Path(c.Out)), std::set<std::string>{"msg.arc"});
    }
    EXPECT_EQ(space_.ReadFile("game/msg.arc"), original_);
    // Without --archive the working folder's own, here none.
    const ProgramResult without = Run({"pack", "dst", "new"}, "work");
    EXPECT_EQ(without.Stdout, Lines({BannerLine, "", "arc.arc - Error!"}));
    EXPECT_EQ(without.ExitCode, 1);
}

// The flat dst/ folder: a file at the top replaces the one entry whose name
// ends in its name; where several do, it is ignored and listed.
TEST_F(PackRun, FlatFilesMatchByTheLastComponentOfOneEntryOnly) {
    // x.mes could stand for two entries and y.mes for one, while top.mes is an entry's whole name.
    WriteGame({{"a\\x.mes", 80, Filled(16, 0x11)},
               {"b\\x.mes", 96, Filled(16, 0x12)},
               {"c\\y.mes", 112, Filled(16, 0x13)},
               {"top.mes", 128, Filled(16, 0x14)}});
    WriteReplacement("x.mes", Filled(4, 0x21));
    WriteReplacement("y.mes", Filled(4, 0x23));
    WriteReplacement("top.mes", Filled(4, 0x24));
    const ProgramResult result = Pack();
    // Lines about ignored files come after those about replaced entries.
    EXPECT_EQ(result.Stdout, PackLines({"c\\y.mes - packed (16 -> 4 bytes)", "top.mes - packed (16 -> 4 bytes)",
                                        "x.mes - matches several entries, ignored!"},
                                       2, 4));
    // The archive was written, but a file was left unused, and the exit code tells this apart from
    // a run that used each file.
    EXPECT_EQ(result.ExitCode, 3);
    // Entries 0 and 1 are not edited here: the ambiguous file must leave both untouched.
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
    // Either file alone would replace this entry, so the test shows which one is preferred.
    WriteGame({{"sub\\c.mes", 32, Filled(16, 0xC1)}});
    WriteReplacement("sub/c.mes", Filled(4, 0xC2));
    WriteReplacement("c.mes", Filled(4, 0xC3));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"sub\\c.mes - packed (16 -> 4 bytes)",
                                        "c.mes - another file replaces its entry, ignored!"},
                                       1, 1));
    EXPECT_EQ(result.ExitCode, 3);
    const Bytes packed = Packed();
    // The two files have different fill bytes, so four bytes are enough to tell which was stored.
    EXPECT_EQ(Bytes(packed.begin() + 32, packed.begin() + 36), Filled(4, 0xC2));
}

TEST_F(PackRun, FilesNamingNoEntryAreListedAndTheArchiveIsWritten) {
    WriteGame({{"a.mes", 32, Filled(16, 0xA1)}});
    WriteReplacement("a.mes", Filled(16, 0xA2));
    WriteReplacement("zz.mes", Filled(3, 0x01));
    WriteReplacement("sub/a.mes", Filled(3, 0x02));  // the flat rule is for the top only
    WriteReplacement("extra.txt", Filled(3, 0x03));
    const ProgramResult result = Pack();
    // Ignored files are listed in sorted order, not in the order they were made: zz.mes was
    // written before extra.txt but is printed last.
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
    // The first name climbs out of the folder at once, the second goes down one level before
    // climbing two, and the third is absolute. They cover different ways for a stored name to
    // leave FILES_DIR.
    WriteGame({{"..\\secret.mes", 80, Filled(16, 0x51)},
               {"files\\..\\..\\secret.mes", 96, Filled(16, 0x52)},
               {"/secret.mes", 112, Filled(16, 0x53)},
               {"ok.mes", 128, Filled(16, 0x54)}});
    // This is where "..\secret.mes" would lead from "files", so a program that followed the name
    // would find a real file and report a replacement.
    space_.WriteText("secret.mes", "SECRET, NEVER READ");
    WriteReplacement("ok.mes", Filled(16, 0x55));
    const ProgramResult result = Pack();
    // Entries with such names get no line and do not change the exit code; the ignored lines are
    // about files found in FILES_DIR.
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
    EXPECT_EQ(result.Stdout, NothingMatchedLines({"secret.mes - not in the archive, ignored!"}, 1));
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
    // A link's target is resolved from the folder that holds the link, so "../" leads from "files"
    // back to the workspace root.
    fs::create_symlink("../secret.mes", space_.Path("files/a.mes"));
    fs::create_directory_symlink("../realsub", space_.Path("files/sub"));
    // The standard library has no call for making a FIFO, so a system tool does it. Without the
    // FIFO the test would prove nothing about waiting, hence the ASSERT.
    ASSERT_EQ(testing_support::RunProgram("/usr/bin/mkfifo", {"files/c.mes"}, space_.Root()).ExitCode, 0);
    WriteReplacement("d.mes", Filled(4, 0xD2));
    // Opening a FIFO for reading blocks until a writer appears. The 20-second limit turns such a
    // hang into a failed exit code instead of a stuck test run.
    const ProgramResult result =
        testing_support::RunProgram("/usr/bin/timeout", {"20", CRATELING_PATH, "pack", "files", "out"}, space_.Root());
    // The linked folder is listed once under its own name. The b.mes behind it gets no line,
    // because the link is not entered.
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
// The walk enters folders 256 deep and no deeper: a file under 256 folders
// replaces its entry; a folder below them is not read, and says so.
TEST_F(PackRun, FoldersPast256DeepAreNotRead) {
    if (testing_support::OnWindows) GTEST_SKIP() << "Windows paths end at 260 characters before this depth";
    std::string folders;  // 256 folders, "d/d/.../d/"
    std::string stored;   // the same as the directory names it
    for (int i = 0; i < 256; ++i) {
        folders += "d/";
        stored += "d\\";
    }
    WriteGame({{stored + "a.mes", 48, Filled(16, 0xA1)}});
    WriteReplacement(folders + "a.mes", Filled(8, 0xA2));
    WriteReplacement(folders + "d/b.mes", Filled(8, 0xB2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout,
              PackLines({stored + "a.mes - packed (16 -> 8 bytes)",
                         folders + "d - folder too deep to read (over 256 folders), ignored!"},
                        1, 1));
    EXPECT_EQ(result.ExitCode, 3);
}

// Names in a code page that is not UTF-8: each byte outside a valid UTF-8
// sequence is written as U+F700 + the byte, and a name that holds such a
// character itself has its bytes so written, so that no two names share a
// file, on any system; pack finds every one of them again by that name.
TEST_F(PackRun, NamesThatAreNotUtf8GetNamesOfTheirOwnBothWays) {
    struct Case {
        std::string Stored;
        std::string File;  // UTF-8
    };
    const Case cases[] = {
        {"\xC0.mes", "\xEF\x9F\x80.mes"},                                     // U+F7C0
        {"\xEF\x9F\x80.mes", "\xEF\x9F\xAF\xEF\x9E\x9F\xEF\x9E\x80.mes"},  // U+F7C0 itself
        {"\xE9t\xE9.mes", "\xEF\x9F\xA9t\xEF\x9F\xA9.mes"},
        {"\xC3\xA9t\xC3\xA9.mes", "\xC3\xA9t\xC3\xA9.mes"},                 // valid: as it is
        {"\xED\xA0\x80.mes", "\xEF\x9F\xAD\xEF\x9E\xA0\xEF\x9E\x80.mes"},  // a surrogate is no UTF-8
        {"\xC1\x81.mes", "\xEF\x9F\x81\xEF\x9E\x81.mes"},                  // nor is an overlong form
        {"\xF0\x9F\x98.mes", "\xEF\x9F\xB0\xEF\x9E\x9F\xEF\x9E\x98.mes"},  // cut short
        {"\xE4\xF6\\\xFC.mes", "\xEF\x9F\xA4\xEF\x9F\xB6/\xEF\x9F\xBC.mes"},  // in a folder too
    };
    std::vector<PlacedEntry> entries;
    std::set<std::string> files = {"arc.arc", "msg.arc", "files", "out", "\xEF\x9F\xA4\xEF\x9F\xB6"};
    std::uint32_t offset = 16 + 16 * static_cast<std::uint32_t>(std::size(cases));
    for (const auto& c : cases) {
        entries.push_back({c.Stored, offset, Text("old " + c.File)});
        offset += 64;
        files.insert(c.File);
    }
    WriteGame(entries);
    fs::create_directory(space_.Path("\xEF\x9F\xA4\xEF\x9F\xB6"));
    const ProgramResult extracted = Run({});
    EXPECT_EQ(extracted.ExitCode, 0) << extracted.Stdout;
    EXPECT_EQ(Listing(space_.Root()), files);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(space_.ReadFile(c.File), Text("old " + c.File));
        WriteReplacement(c.File, Text("new " + c.File));
    }
    const ProgramResult packed = Pack();
    EXPECT_EQ(packed.ExitCode, 0) << packed.Stdout;
    EXPECT_NE(packed.Stdout.find("8 of 8 entries replaced."), std::string::npos) << packed.Stdout;
    const Bytes archive = Packed();
    for (const auto& c : cases) {
        const Bytes wanted = Text("new " + c.File);
        EXPECT_NE(std::search(archive.begin(), archive.end(), wanted.begin(), wanted.end()), archive.end()) << c.File;
    }
}

// Names are printed as stored, control bytes as \xHH, on every line.
TEST_F(PackRun, ControlBytesInNamesArePrintedEscaped) {
    if (testing_support::OnWindows) GTEST_SKIP() << "Windows refuses control characters in file names";
    // A C++ hex escape takes in every hex digit that follows it. Here "." and, further down, "["
    // end it, so each name holds one control byte.
    WriteGame({{"bell\x07.mes", 32, Filled(16, 0x01)}});
    WriteReplacement("bell\x07.mes", Filled(2, 0x02));
    WriteReplacement("esc\x1B[2J.mes", Filled(2, 0x03));
    const ProgramResult result = Pack();
    // The doubled backslash stands for the four printed characters \x07. Only the control byte is
    // escaped: "[2J" after \x1B is printed as it is.
    EXPECT_EQ(result.Stdout, PackLines({"bell\\x07.mes - packed (16 -> 2 bytes)",
                                        "esc\\x1B[2J.mes - not in the archive, ignored!"},
                                       1, 1));
    EXPECT_EQ(result.ExitCode, 3);
}

// The whole cycle's last step: extracting the new archive gives the new
// files and the unchanged ones.
TEST_F(PackRun, ExtractingThePackedArchiveGivesTheNewAndTheUnchangedFiles) {
    // Each of the first three entries has a slot of 32 bytes. The new a.mes has 55 bytes and must
    // move, while the new b.mes fits in place, so extraction is tried on both kinds of change.
    const std::vector<PlacedEntry> entries = {{"a.mes", 80, Text("first, as shipped")},
                                              {"sub\\b.mes", 112, Text("second, as shipped")},
                                              {"c.mes", 144, Text("third, as shipped")},
                                              {"message_00.bin", 176, Text("fourth, as shipped")}};
    WriteGame(entries);
    WriteReplacement("a.mes", Text("first, translated, and much longer than the slot it had"));
    WriteReplacement("b.mes", Text("2nd"));  // flat, as in dst/
    const ProgramResult packed = Pack();
    // The steps below copy the packed archive, so they make no sense unless packing succeeded.
    ASSERT_EQ(packed.ExitCode, 0) << packed.Stdout;

    // Extraction gets a folder of its own, so its output cannot be confused with the inputs. The
    // subfolder is made up front.
    fs::create_directories(space_.Path("check/sub"));
    // Packing does not rewrite the directory; the original arc.arc must still describe the new
    // archive.
    fs::copy_file(space_.Path("arc.arc"), space_.Path("check/arc.arc"));
    fs::copy_file(space_.Path("out/msg.arc"), space_.Path("check/msg.arc"));
    // Without arguments the program extracts in its working folder.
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
    EXPECT_EQ(result.ExitCode, 3);  // FILES_DIR is empty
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
        {"OUT_DIR's parent missing", {"pack", "files", "nowhere/out"}},
        {"OUT_DIR's parent is a file", {"pack", "files", "arc.arc/out"}},
        {"--archive missing", {"pack", "--archive", "nowhere", "files", "out"}},
        {"--archive is a file", {"pack", "files", "out", "--archive", "msg.arc"}},
        {"--archive without its folder", {"pack", "files", "out", "--archive"}},
        {"--archive twice", {"pack", "--archive", ".", "--archive", ".", "files", "out"}},
        {"OUT_DIR/msg.arc is msg.arc of --archive", {"pack", "--archive", "linked", "files", "out/../linked"}},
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
        EXPECT_NE(result.Stderr.find("crateling pack [--archive DIR] FILES_DIR OUT_DIR"), std::string::npos)
            << result.Stderr;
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
    // The directory is opened before "Packing..." is printed and the archive after it, so the two
    // failures show different lines as well as different exit codes.
    const Case cases[] = {
        {"no arc.arc", false, true, Lines({BannerLine, "", "arc.arc - Error!"}), 1},
        {"no msg.arc", true, false, Lines({BannerLine, "", "Packing...", "", "msg.arc - Error!"}), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // Restores the file that the previous case removed.
        WriteGame(FourEntries(), 176);
        if (!c.WithDirectory) fs::remove(space_.Path("arc.arc"));
        if (!c.WithArchive) fs::remove(space_.Path("msg.arc"));
        const ProgramResult result = Pack();
        EXPECT_EQ(result.Stdout, c.Lines);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_TRUE(fs::is_empty(space_.Path("out")));
    }
}

// An entry whose bytes reach past the end of msg.arc, kept or replaced,
// cannot be read, as extraction cannot read it: the run stops with the short
// read before it writes, and never grows an entry into the hole past the end.
TEST_F(PackRun, AnEntryPastTheEndOfTheArchiveStopsTheRun) {
    struct Case {
        const char* Label;
        std::uint32_t Offset;
        std::uint32_t Size;
        bool Replaced;
    };
    const Case cases[] = {
        {"kept, reaching past the end", 58, 1000, false},
        {"replaced, reaching past the end", 58, 1000, true},
        {"replaced, empty, far past the end", 0xFFFFF000, 0, true},
        {"replaced, empty, one past the end", 59, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteGame({{"a.mes", 48, Filled(10, 0xA1)}, {"b.mes", 58, {}}});  // 58 bytes
        SetPlace(original_, 1, c.Offset, c.Size);
        space_.WriteFile("msg.arc", original_);
        WriteReplacement("a.mes", Filled(4, 0xA2));
        if (c.Replaced) WriteReplacement("b.mes", Filled(100, 0xB2));
        const ProgramResult result = PackWithinFileLimit();
        EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Packing...", "", "Runtime error 100 at 00020006"}));
        EXPECT_EQ(result.ExitCode, 100);
        EXPECT_TRUE(fs::is_empty(space_.Path("out")));
        fs::remove_all(space_.Path("files"));
        fs::create_directory(space_.Path("files"));
    }
}

// Offsets and sizes are 32-bit fields: a layout that would put a replaced
// entry's bytes past 4 GiB (moved, grown in place as the last entry, or
// pushed there by the alignment) is refused before a byte is written. The
// archives are sparse files just short of 4 GiB.
TEST_F(PackRun, ALayoutPast4GiBIsRefusedBeforeWriting) {
    struct Case {
        const char* Label;
        std::vector<PlacedEntry> Entries;
        std::uint32_t LastOffset;  // entry 1 moved there, when not 0
        std::uint64_t FileSize;
        std::string Replaced;
        std::size_t NewSize;
    };
    const std::vector<PlacedEntry> two = {{"a.mes", 48, Filled(16, 0xA1)}, {"b.mes", 64, Filled(16, 0xB1)}};
    const Case cases[] = {
        {"moved to the end", two, 0, 0xFFFFFF00u, "a.mes", 0x200},
        {"the last entry grown in place", two, 0xFFFFFF00u, 0xFFFFFF10u, "b.mes", 0x200},
        {"aligned past 4 GiB", {{"a.mes", 2048, Filled(2048, 0xA1)}, {"b.mes", 4096, Filled(16, 0xB1)}}, 0,
         0xFFFFF801u, "a.mes", 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteGame(c.Entries);
        if (c.LastOffset != 0) {
            SetPlace(original_, 1, c.LastOffset, 16);
            space_.WriteFile("msg.arc", original_);
        }
        fs::resize_file(space_.Path("msg.arc"), c.FileSize);
        WriteReplacement(c.Replaced, Filled(c.NewSize, 0x5A));
        const ProgramResult result = PackWithinFileLimit();
        EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Packing...", "", "Runtime error  27 at 00030007"}));
        EXPECT_EQ(result.ExitCode, 27);
        EXPECT_TRUE(fs::is_empty(space_.Path("out")));
        fs::remove_all(space_.Path("files"));
        fs::create_directory(space_.Path("files"));
    }
}

// Whether the programs under test are built with AddressSanitizer, which
// cannot start under a limit on the address space.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool WithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool WithAddressSanitizer = true;
#else
constexpr bool WithAddressSanitizer = false;
#endif
#else
constexpr bool WithAddressSanitizer = false;
#endif

// `arguments` of crateling under a limit of `kilobytes` on the address space.
ProgramResult RunLimited(const fs::path& folder, std::size_t kilobytes, const std::vector<std::string>& arguments) {
    std::string script = "ulimit -v " + std::to_string(kilobytes) + "; exec \"$0\"";
    for (std::size_t i = 0; i < arguments.size(); ++i) script += " \"$" + std::to_string(i + 1) + "\"";
    std::vector<std::string> shellArguments = {"-c", script, CRATELING_PATH};
    shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
    return testing_support::RunProgram("/bin/sh", shellArguments, folder);
}

// A table the file cannot hold is refused before its memory is asked for,
// by every command, with the short read the table would end in.
TEST_F(PackRun, ATableLongerThanTheFileIsAShortReadBeforeAnyMemory) {
    WriteGame(FourEntries(), 176);
    SetU32(original_, 4, 0x07FFFFFF);  // 2 GiB of table in 176 bytes
    space_.WriteFile("msg.arc", original_);
    struct Case {
        std::vector<std::string> Arguments;
        std::string Lines;
    };
    const Case cases[] = {
        {{}, Lines({BannerLine, "", "Unpacking...", "", "Runtime error 100 at 00020004"})},
        {{"list"}, Lines({"Runtime error 100 at 00020004"})},
        {{"pack", "files", "out"}, Lines({BannerLine, "", "Packing...", "", "Runtime error 100 at 00020004"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.empty() ? "extract" : c.Arguments[0]);
        // Under a limit the table's 2 GiB would not get, an allocation first is error 203.
        const ProgramResult result = testing_support::OnWindows || WithAddressSanitizer
                                         ? Run(c.Arguments)
                                         : RunLimited(space_.Root(), 512 * 1024, c.Arguments);
        EXPECT_EQ(result.Stdout, c.Lines);
        EXPECT_EQ(result.ExitCode, 100);
        EXPECT_TRUE(fs::is_empty(space_.Path("out")));
    }
}

// Pack's memory grows with the table by little more than the table itself,
// and wherever it runs out, the run ends with error 203, never an abort: a
// table of two million entries, each with bytes of its own, packed under
// limits from too small for the table to enough for the run.
TEST_F(PackRun, NoMemoryIsARunTimeErrorUnderAnyLimit) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the limit is set with the POSIX shell's ulimit";
    if (WithAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot start under ulimit -v";
    constexpr std::uint32_t count = 2'000'000;
    const std::uint32_t tableEnd = 16 + 16 * count;
    Bytes archive(tableEnd + 2 * std::size_t{count}, 0x44);
    std::fill(archive.begin(), archive.begin() + tableEnd, std::uint8_t{0});
    SetU32(archive, 4, count);
    for (std::uint32_t i = 0; i < count; ++i) SetPlace(archive, i, tableEnd + 2 * i, 1);  // none touch
    space_.WriteFile("arc.arc", BuildPlacedDirectory({{"a.mes", 0, {}}}));
    space_.WriteFile("msg.arc", archive);
    WriteReplacement("a.mes", Filled(3, 0xA2));
    const std::string done = PackLines({"a.mes - packed (1 -> 3 bytes) - moved"}, 1, count);
    bool ranOut = false;
    bool packed = false;
    for (const std::size_t megabytes : {24, 48, 64, 80, 100, 130, 400}) {
        SCOPED_TRACE(megabytes);
        const ProgramResult result = RunLimited(space_.Root(), megabytes * 1024, {"pack", "files", "out"});
        if (result.ExitCode == 0) {
            EXPECT_EQ(result.Stdout, done);
            EXPECT_EQ(space_.ReadFile("out/msg.arc").size(), archive.size() + 3);  // at the end, aligned to 2
            packed = true;
        } else {
            EXPECT_EQ(result.ExitCode, 203) << result.Stdout << result.Stderr;
            const std::string last = result.Stdout.substr(result.Stdout.rfind("Runtime error"));
            EXPECT_EQ(last.substr(0, 21), "Runtime error 203 at ") << result.Stdout;
            EXPECT_EQ(last.size(), 21u + 8u + 2u) << result.Stdout;
            EXPECT_EQ(result.Stderr, "");
            ranOut = true;
        }
        fs::remove_all(space_.Path("out"));
        fs::create_directory(space_.Path("out"));
    }
    EXPECT_TRUE(ranOut) << "no limit was small enough";
    EXPECT_TRUE(packed) << "400 MB did not suffice: more than 200 bytes an entry";
}

// Where msg.arc cannot be written: a folder of that name, a read-only file.
// Offsets and sizes of 16 MiB and more need all four bytes of their fields:
// a grown entry whose size and a moved one whose offset cross 16 MiB, where
// the old fields' top bytes were 0.
TEST_F(PackRun, OffsetsAndSizesPast16MiBAreWrittenWhole) {
    constexpr std::uint32_t OldSize = 0xFFFFF0;
    constexpr std::uint32_t NewSize = 0x1000010;
    WriteGame({{"a.mes", 48, Filled(16, 0xA1)}, {"b.mes", 64, Filled(OldSize, 0xB1)}});
    WriteReplacement("a.mes", Filled(17, 0xA2));
    WriteReplacement("b.mes", Filled(NewSize, 0xB2));
    const ProgramResult result = Pack();
    EXPECT_EQ(result.Stdout, PackLines({"a.mes - packed (16 -> 17 bytes) - moved",
                                        "b.mes - packed (16777200 -> 16777232 bytes)"},
                                       2, 2));
    EXPECT_EQ(result.ExitCode, 0);
    const Bytes packed = Packed();
    ASSERT_EQ(packed.size(), 64u + NewSize + 17u);
    const auto field = [&packed](std::size_t at) {
        return static_cast<std::uint32_t>(packed[at] | packed[at + 1] << 8 | packed[at + 2] << 16) |
               static_cast<std::uint32_t>(packed[at + 3]) << 24;
    };
    EXPECT_EQ(field(16), 64u + NewSize);  // a.mes, moved after b.mes
    EXPECT_EQ(field(24), 17u);
    EXPECT_EQ(field(32), 64u);
    EXPECT_EQ(field(40), NewSize);
    Bytes expected = original_;
    SetPlace(expected, 0, 64 + NewSize, 17);
    SetPlace(expected, 1, 64, NewSize);
    Zero(expected, 48, 64);
    Put(expected, 64, Filled(NewSize, 0xB2));
    Put(expected, 64 + NewSize, Filled(17, 0xA2));
    EXPECT_TRUE(packed == expected);
}

// Where msg.arc cannot be written: a folder of that name, a read-only file.
TEST_F(PackRun, AnOutputThatCannotBeReplacedIsARunTimeError) {
    WriteGame(FourEntries(), 176);
    fs::create_directory(space_.Path("out/msg.arc"));
    const ProgramResult result = Pack();
    // The number is right-aligned to three places, hence the two spaces before 21. The same number
    // is the exit code.
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Packing...", "", "Runtime error  21 at 00030001"}));
    EXPECT_EQ(result.ExitCode, 21);
    // The folder standing in the way is the one name left; the failed run adds nothing beside it.
    EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{"msg.arc"});
    EXPECT_TRUE(fs::is_directory(space_.Path("out/msg.arc")));
}

// As root, the run is an unprivileged user's, whom the read-only mode binds.
TEST_F(PackRun, AReadOnlyOutputIsNotReplaced) {
    WriteGame(FourEntries(), 176);
    space_.WriteText("out/msg.arc", "protected");
    fs::permissions(space_.Path("out/msg.arc"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const ProgramResult result =
        testing_support::RunProgramUnprivileged(CRATELING_PATH, {"pack", "files", "out"}, space_.Root(), space_.Root());
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Packing...", "", "Runtime error  13 at 00030001"}));
    EXPECT_EQ(result.ExitCode, 13);
    EXPECT_EQ(space_.ReadText("out/msg.arc"), "protected");
    EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{"msg.arc"});
}

// A write that fails halfway (the file size limit, EFBIG) leaves the previous
// archive as it was and no temporary file.
TEST_F(PackRun, AFailedWriteKeepsThePreviousArchive) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the file size limit is set with the POSIX shell's ulimit";
    // The replacement shrinks the entry but not the archive, which stays at 2048 + 4096 = 6144
    // bytes. That is well over a limit of two blocks, whether the shell counts 512 or 1024 bytes
    // to a block.
    WriteGame({{"big.mes", 2048, Filled(4096, 0x42)}});
    WriteReplacement("big.mes", Filled(8, 0x43));
    space_.WriteText("out/msg.arc", "the previous archive");
    // By default SIGXFSZ would kill the program. An ignored signal stays ignored across exec, so
    // the write fails with an error that the program can handle. "$0" is the argument after the
    // script, here the program's path.
    const ProgramResult result = testing_support::RunProgram(
        "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" pack files out", CRATELING_PATH}, space_.Root());
    // The entry is reported before the write fails.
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
    // An empty entry is still listed, with size 0. The tab inside a name becomes \x09, so it
    // cannot be taken for a column break, and the nameless entry ends with its last tab.
    EXPECT_EQ(result.Stdout, Lines({"0\t80\t20\ta.mes", "1\t112\t0\tsub\\b.mes", "2\t128\t3\ttab\\x09here.mes",
                                    "3\t144\t7\t"}));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Stderr, "");
    // Listing creates nothing; "files" and "out" were made by SetUp.
    EXPECT_EQ(Listing(space_.Root()), (std::set<std::string>{"arc.arc", "msg.arc", "files", "out"}));
}

// Without arc.arc the places are still known: listed with empty names, and
// standard error says why. An arc.arc that is there but broken still fails.
TEST_F(PackRun, ListWithoutTheDirectoryListsEveryEntryWithoutItsName) {
    WriteGame({{"a.mes", 80, Filled(20, 0xA1)}, {"sub\\b.mes", 112, {}}});
    fs::remove(space_.Path("arc.arc"));
    const ProgramResult result = Run({"list"});
    EXPECT_EQ(result.Stdout, Lines({"0\t80\t20\t", "1\t112\t0\t"}));
    EXPECT_EQ(result.Stderr,
              Lines({"crateling: there is no arc.arc here, so the entries are listed without their names"}));
    EXPECT_EQ(result.ExitCode, 0);

    space_.WriteText("arc.arc", "not gzip");
    const ProgramResult broken = Run({"list"});
    EXPECT_EQ(broken.Stdout, Lines({"arc.arc - Error!"}));
    EXPECT_EQ(broken.ExitCode, 1);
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
        {"no arc.arc nor msg.arc", false, false, Lines({"msg.arc - Error!"}), 4},
        {"no msg.arc", true, false, Lines({"msg.arc - Error!"}), 4},
        {"table cut short", true, true, Lines({"Runtime error 100 at 00020004"}), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteGame(FourEntries(), 176);
        if (!c.WithDirectory) fs::remove(space_.Path("arc.arc"));
        if (!c.CutTable) fs::remove(space_.Path("msg.arc"));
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
