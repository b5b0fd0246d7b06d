// Runs the real crateling in a temporary folder and checks its standard
// output byte for byte, its exit code and the files it wrote.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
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


// A directory and archive in `space` whose "msg" names are `names`, one
// entry each, holding the bytes of its name.
void WriteInputsInto(const Workspace& space, const std::vector<std::string>& names) {
    // The position in `names` is both the index stored in the directory and the entry's place in
    // the archive, which is how a name finds its bytes. The index is cast to 16 bits, so a list of
    // more than 65,536 names would start again at 0.
    DirectorySection section{"msg", {}};
    std::vector<Bytes> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        section.Files.push_back({static_cast<std::uint16_t>(i), names[i]});
        entries.push_back(Text(names[i]));
    }
    // Only the directory is gzip-compressed; the message archive is written as built.
    space.WriteFile("arc.arc", Gzip(BuildDirectory({section})));
    space.WriteFile("msg.arc", BuildMessageArchive(entries));
}

// GoogleTest builds a new fixture object for each test, so `space_` starts afresh every time, but
// cases looped over inside one test share it. The helpers build the inputs, run the program and
// collect what it wrote.
class CratelingRun : public ::testing::Test {
protected:
    void WriteDirectory(const std::vector<DirectorySection>& sections) const {
        space_.WriteFile("arc.arc", Gzip(BuildDirectory(sections)));
    }
    void WriteArchive(const std::vector<Bytes>& entries) const {
        space_.WriteFile("msg.arc", BuildMessageArchive(entries));
    }
    void WriteInputs(const std::vector<std::string>& names) const { WriteInputsInto(space_, names); }

    // The workspace root is passed as the folder to run in. The archive names are not given as
    // arguments, so crateling has to find both files there.
    ProgramResult Run() const { return testing_support::RunProgram(CRATELING_PATH, {}, space_.Root()); }

    // Every regular file under the workspace, relative to it, archives excluded.
    std::set<std::string> WrittenFiles() const {
        // A set makes the comparison independent of the order in which the file system lists the
        // files.
        std::set<std::string> files;
        for (const auto& item : std::filesystem::recursive_directory_iterator(space_.Root())) {
            // Folders are left out, so a test that expects no output would not notice an empty
            // folder left behind.
            if (!item.is_regular_file()) continue;
            // Only the last part of the path is compared, so archives in a subfolder are left out
            // too. The test that runs in "work" relies on this.
            const auto input = item.path().filename();
            if (input == "arc.arc" || input == "msg.arc") continue;
            // The generic form has forward slashes on each platform, so expected names are written
            // "sub/c.mes" even where the entry is stored as "sub\c.mes".
            files.insert(testing_support::GenericUtf8(std::filesystem::relative(item.path(), space_.Root())));
        }
        return files;
    }

    Workspace space_{false};
};

TEST_F(CratelingRun, WritesEveryEntryUnderItsName) {
    // The folder has to exist before the run: crateling does not create it, and a missing one ends
    // the run with error 2, as the "missing folder" case below shows.
    std::filesystem::create_directory(space_.Path("sub"));
    // "MSG" is another section; entry 0 is only in the second "msg" section,
    // entry 1 in both (the first wins).
    WriteDirectory({
        {"MSG", {{0, "upper.mes"}}},
        {"msg", {{1, "message_b.bin"}, {2, "sub\\c.mes"}}},
        {"sys", {{0, "sys.bin"}}},
        {"msg", {{0, "a.mes"}, {1, "shadowed.mes"}, {3, "empty.mes"}}},
    });
    // Zero bytes and bytes from 80 up would show any handling of the entry as text, such as
    // stopping at the first zero.
    const Bytes a = testing_support::HexBytes("00 80 FF 00 28 45 4C 4C 4F FF FF 00 00 80");
    const Bytes b = Text("second entry");
    // 70,000 is more than 16 bits can hold: a size cut to 16 bits would give a file of 4,464
    // bytes.
    const Bytes c(70000, 0xA5);
    WriteArchive({a, b, c, {}});

    const ProgramResult result = Run();
    // Names come out in the order of the archive's entries, not of the directory: a.mes stands in
    // the last section but is entry 0. They are printed with the backslash they are stored with.
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", "a.mes", "message_b.bin", "sub\\c.mes",
                                    "empty.mes", "", "...done!", ""}));
    EXPECT_EQ(result.ExitCode, 0);
    // The exact set also proves that upper.mes, sys.bin and shadowed.mes were not written, and
    // that the entry of no bytes still produced a file.
    EXPECT_EQ(WrittenFiles(), (std::set<std::string>{"a.mes", "message_b.bin", "sub/c.mes", "empty.mes"}));
    EXPECT_EQ(space_.ReadFile("a.mes"), a);
    EXPECT_EQ(space_.ReadFile("message_b.bin"), b);
    EXPECT_EQ(space_.ReadFile("sub/c.mes"), c);
    EXPECT_EQ(space_.ReadFile("empty.mes"), Bytes{});
}

// Names that the file system takes for one file (on Windows: another case,
// trailing dots or spaces, in a folder or in the file) never write over the
// file an earlier entry wrote: the later entry is skipped as unsafe. POSIX
// file systems tell them apart, and every entry is written there.
TEST_F(CratelingRun, NamesOfOneFileWriteItOnce) {
    std::filesystem::create_directory(space_.Path("sub"));
    std::filesystem::create_directory(space_.Path("SUB"));  // on Windows, "sub" itself
    const std::vector<std::string> names = {"a.mes", "A.MES", "b.mes.", "b.mes", "c.mes ", "c.mes",
                                            "sub\\d.mes", "SUB\\d.MES", "a.mes"};
    DirectorySection section{"msg", {}};
    std::vector<Bytes> data;
    for (std::size_t i = 0; i < names.size(); ++i) {
        section.Files.push_back({static_cast<std::uint16_t>(i), names[i]});
        data.push_back(Text("entry " + std::to_string(i)));
    }
    WriteDirectory({section});
    WriteArchive(data);
    const ProgramResult result = Run();
    if (testing_support::OnWindows) {
        EXPECT_EQ(result.Stdout,
                  Lines({BannerLine, "", "Unpacking...", "", "a.mes", "A.MES - Unsafe name, skipped!", "b.mes.",
                         "b.mes - Unsafe name, skipped!", "c.mes ", "c.mes - Unsafe name, skipped!", "sub\\d.mes",
                         "SUB\\d.MES - Unsafe name, skipped!", "a.mes", "", "...done!", ""}));
        EXPECT_EQ(result.ExitCode, 3);
        EXPECT_EQ(WrittenFiles(), (std::set<std::string>{"a.mes", "b.mes", "c.mes", "sub/d.mes"}));
        EXPECT_EQ(space_.ReadText("a.mes"), "entry 8");  // the same name again is the same entry's file
        EXPECT_EQ(space_.ReadText("b.mes"), "entry 2");
        EXPECT_EQ(space_.ReadText("c.mes"), "entry 4");
        EXPECT_EQ(space_.ReadText("sub/d.mes"), "entry 6");
    } else {
        EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", "a.mes", "A.MES", "b.mes.", "b.mes",
                                        "c.mes ", "c.mes", "sub\\d.mes", "SUB\\d.MES", "a.mes", "", "...done!",
                                        ""}));
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(WrittenFiles(), (std::set<std::string>{"a.mes", "A.MES", "b.mes.", "b.mes", "c.mes ", "c.mes",
                                                         "sub/d.mes", "SUB/d.MES"}));
        EXPECT_EQ(space_.ReadText("A.MES"), "entry 1");
        EXPECT_EQ(space_.ReadText("b.mes."), "entry 2");
        EXPECT_EQ(space_.ReadText("c.mes"), "entry 5");
        EXPECT_EQ(space_.ReadText("sub/d.mes"), "entry 6");
    }
}

TEST_F(CratelingRun, RunningTwiceReplacesEveryFileWithTheSameBytes) {
    WriteInputs({"one.mes", "two.mes"});
    // The second run only means something if the first one succeeded, so a failure here ends the
    // test.
    ASSERT_EQ(Run().ExitCode, 0);
    // The entry is 7 bytes and this text 41, so writing over the file without shortening it would
    // leave 34 old bytes at the end.
    space_.WriteText("one.mes", "edited by hand, and longer than the entry");
    const ProgramResult again = Run();
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(space_.ReadText("one.mes"), "one.mes");
    EXPECT_EQ(space_.ReadText("two.mes"), "two.mes");
}

TEST_F(CratelingRun, EmptyArchiveWritesNothing) {
    WriteInputs({});
    const ProgramResult result = Run();
    // The blank line after "Unpacking..." and the one before "...done!" are both printed even with
    // no entry line between them.
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", "", "...done!", ""}));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(WrittenFiles().empty());
}

TEST_F(CratelingRun, ReadOnlyArchivesAreRead) {
    WriteInputs({"a.mes"});
    // Read-only by mode bits on POSIX, by the read-only attribute on Windows.
    for (const char* input : {"arc.arc", "msg.arc"}) {
        // Without a further option, `permissions` replaces the whole mode, so the owner's write
        // permission is gone as well.
        std::filesystem::permissions(space_.Path(input), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
    }
    const ProgramResult result = Run();
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(space_.ReadText("a.mes"), "a.mes");
}

// Named failures: one line, exit code 1, 2 or 4, nothing written.
TEST_F(CratelingRun, NamedFailures) {
    const Bytes directory = BuildDirectory({{"msg", {{0, "a.mes"}}}});
    const Bytes gzipped = Gzip(directory);
    // A gzip file ends with the uncompressed length as a 32-bit number, which this overwrites.
    // Both lambdas change a copy, so each case starts from the same valid file.
    const auto withTrailerSize = [&](std::uint32_t size) {
        Bytes file = gzipped;
        StoreU32(file, file.size() - 4, size);
        return file;
    };
    const auto withCorruptedData = [&] {
        Bytes file = gzipped;
        file[file.size() / 2] ^= 0xFF;
        return file;
    };
    // zlib checks each member's own trailer, so only a second member can make
    // the stream longer than the file's last trailer says: here twice as long.
    Bytes twoMembers = gzipped;
    // As many zero bytes as the directory has, so the last trailer names the directory's own
    // length while the whole stream is twice that.
    const Bytes secondMember = Gzip(Bytes(directory.size(), 0));
    twoMembers.insert(twoMembers.end(), secondMember.begin(), secondMember.end());
    Bytes otherContent = directory;
    // Changed before compression, so the gzip data and its trailer are correct and only the check
    // of the content can fail.
    otherContent[0] = 0x18;
    // `LastLines` is a view, so the strings it points to must outlive the table; that is why the
    // three error texts below are named variables. `Arc` and `ArcIsFolder` both claim the name
    // arc.arc, so a case sets one of them at most.
    struct Case {
        const char* Label;
        std::optional<Bytes> Arc;  // no value: no arc.arc at all
        bool ArcIsFolder;
        bool WithArchive;
        std::string_view LastLines;
        int ExitCode;
    };
    const std::string arcError = Lines({"arc.arc - Error!"});
    const std::string directoryError = Lines({"ARC - Error!"});
    const std::string archiveError = Lines({"Unpacking...", "", "msg.arc - Error!"});
    // Exit code 1 means arc.arc is absent, a folder or not gzip; 2 means it is gzip but its
    // stream, trailer or content is wrong; 4 means msg.arc is absent. With both absent the result
    // is 1, because the directory is dealt with first.
    const Case cases[] = {
        {"neither archive", std::nullopt, false, false, arcError, 1},
        {"no arc.arc", std::nullopt, false, true, arcError, 1},
        {"arc.arc is a folder", std::nullopt, true, true, arcError, 1},
        {"arc.arc not gzip", directory, false, true, arcError, 1},
        {"trailer size one more", withTrailerSize(static_cast<std::uint32_t>(directory.size() + 1)), false, true,
         directoryError, 2},
        {"trailer size one less", withTrailerSize(static_cast<std::uint32_t>(directory.size() - 1)), false, true,
         directoryError, 2},
        {"stream longer than the trailer says", twoMembers, false, true, directoryError, 2},
        {"trailer size zero", withTrailerSize(0), false, true, directoryError, 2},
        {"trailer size 4 GiB - 1", withTrailerSize(0xFFFFFFFF), false, true, directoryError, 2},
        {"damaged deflate data", withCorruptedData(), false, true, directoryError, 2},
        {"stream cut short", Bytes(gzipped.begin(), gzipped.begin() + 20), false, true, directoryError, 2},
        {"not a directory", Gzip(otherContent), false, true, directoryError, 2},
        {"directory of 3 bytes", Gzip(Bytes(directory.begin(), directory.begin() + 3)), false, true,
         directoryError, 2},
        {"no msg.arc", gzipped, false, false, archiveError, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // A workspace for each case, so that no file or folder named arc.arc is left over from the
        // case before.
        Workspace space(false);
        if (c.Arc) space.WriteFile("arc.arc", *c.Arc);
        if (c.ArcIsFolder) std::filesystem::create_directory(space.Path("arc.arc"));
        if (c.WithArchive) space.WriteFile("msg.arc", BuildMessageArchive({Text("a")}));
        const ProgramResult result = testing_support::RunProgram(CRATELING_PATH, {}, space.Root());
        EXPECT_EQ(result.Stdout, Lines({BannerLine, ""}) + std::string(c.LastLines));
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_FALSE(space.Exists("a.mes"));
    }
}

// Run-time errors: the report line after what was printed, its number as exit code.
TEST_F(CratelingRun, RunTimeErrorsOfTheDirectoryFile) {
    struct Case {
        const char* Label;
        Bytes Arc;
        std::string_view Report;
        int ExitCode;
    };
    // The number is padded to three places in the report, hence two spaces before 22. For three
    // bytes the trailer would start at 3 - 4 = -1, which gives EINVAL.
    const Case cases[] = {
        {"one byte", {0x1F}, "Runtime error 100 at 00010001", 100},
        // The trailer would begin before the file: the move to it fails.
        {"three bytes", {0x1F, 0x8B, 0x08}, "Runtime error  22 at 00010004", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        space_.WriteFile("arc.arc", c.Arc);
        const ProgramResult result = Run();
        // No msg.arc is written in this test, and "Unpacking..." is not expected: these errors end
        // the run before that line.
        EXPECT_EQ(result.Stdout, Lines({BannerLine, "", c.Report}));
        EXPECT_EQ(result.ExitCode, c.ExitCode);
    }
}

TEST_F(CratelingRun, RunTimeErrorsOfTheMessageArchive) {
    WriteDirectory({{"msg", {{0, "a.mes"}}}});
    const Bytes valid = BuildMessageArchive({Text("a")});
    Bytes countTooLarge = valid;
    // The number at offset 4 is the entry count. The file has a record for one entry, so reading a
    // table of two runs into the end of the file.
    StoreU32(countTooLarge, 4, 2);
    Bytes tableTooLong = valid;
    // A record takes 16 bytes, so 0x08000000 of them make 2^31 bytes, one more than a signed
    // 32-bit size can hold. This is reported as error 201 rather than as a short read.
    StoreU32(tableTooLong, 4, 0x08000000);
    struct Case {
        const char* Label;
        Bytes Archive;
        std::string_view Report;
        int ExitCode;
    };
    // The header is 16 bytes long, so 15 leave it one byte short.
    const Case cases[] = {
        {"header cut short", Bytes(valid.begin(), valid.begin() + 15), "Runtime error 100 at 00020001", 100},
        {"count larger than the table", countTooLarge, "Runtime error 100 at 00020004", 100},
        {"table longer than 2 GiB", tableTooLong, "Runtime error 201 at 00020002", 201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        space_.WriteFile("msg.arc", c.Archive);
        const ProgramResult result = Run();
        EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", c.Report}));
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_TRUE(WrittenFiles().empty());
    }
}

// A failing entry stops the run after its name; earlier files stay, the
// failing one and later ones are not written.
class CratelingEntryFailure : public CratelingRun {
protected:
    struct Case {
        const char* Label;
        std::string Name;
        bool PastTheEnd;
        std::string_view Report;
        int ExitCode;
    };

    // The failing entry sits between two good ones, so one run shows both that the file before it
    // stays and that the one after it is never reached.
    void Check(const Case& c) const {
        SCOPED_TRACE(c.Label);
        WriteDirectory({{"msg", {{0, "a.mes"}, {1, c.Name}, {2, "c.mes"}}}});
        Bytes archive = BuildMessageArchive({Text("a"), Text("bb"), Text("c")});
        // Offset 40 is the 16-byte header, the 16-byte record of entry 0 and 8 bytes into the
        // record of entry 1.
        if (c.PastTheEnd) StoreU32(archive, 16 + 16 + 8, 1000);  // size of entry 1
        space_.WriteFile("msg.arc", archive);
        // An a.mes from the previous case would hide a run that failed to write it. On the first
        // case there is nothing to remove, which is not an error.
        std::filesystem::remove(space_.Path("a.mes"));

        const ProgramResult result = Run();
        EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", "a.mes", c.Name, c.Report}));
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(WrittenFiles(), std::set<std::string>{"a.mes"});
    }
};

TEST_F(CratelingEntryFailure, ReportsTheErrorNumberOfTheFailingStep) {
    const Case cases[] = {
        {"entry past the end of msg.arc", "b.mes", true, "Runtime error 100 at 00020006", 100},
    };
    for (const auto& c : cases) Check(c);
}

// The folders a name needs are made inside the working folder; one that
// cannot be made skips its entry with the system's reason, and the rest go on.
struct BlockedFolder {
    const char* Label;
    const char* Blocked;  // the entry whose folder cannot be made
    const char* Folder;   // that folder, as the directory spells it
    int Error;
};

void ExpectNestedExtraction(const Workspace& space, const BlockedFolder& c) {
    SCOPED_TRACE(c.Label);
    const std::vector<std::string> names = {"msg\\jp\\talk\\dialog.mes", "msg\\jp/names.mes", c.Blocked,
                                            "msg\\town\\talk.mes", "top.mes"};
    WriteInputsInto(space, names);
    // As root, as a user whom a folder's mode binds.
    const ProgramResult result = testing_support::RunProgramUnprivileged(CRATELING_PATH, {}, space.Root(), space.Root());
    const std::string failure = std::string(c.Blocked) + " - Cannot make folder " + c.Folder + ": " +
                                std::strerror(c.Error) + " (error " + std::to_string(c.Error) + "), skipped!";
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", names[0], names[1], failure, names[3], names[4],
                                    "", "...done!", ""}));
    EXPECT_EQ(result.ExitCode, 3);
    const std::pair<const char*, std::size_t> written[] = {
        {"msg/jp/talk/dialog.mes", 0}, {"msg/jp/names.mes", 1}, {"msg/town/talk.mes", 3}, {"top.mes", 4}};
    for (const auto& [file, entry] : written) EXPECT_EQ(space.ReadText(file), names[entry]) << file;
}

TEST(CratelingNestedNames, AFileWhereAFolderGoesSkipsOnlyItsEntry) {
    const Workspace space(false);
    space.WriteText("blocker", "a file");
    std::filesystem::create_directories(space.Path("msg/jp"));  // a folder that exists is used as it is
    space.WriteText("msg/jp/old.mes", "kept");
    ExpectNestedExtraction(space, {"a file on the way", "blocker\\x.mes", "blocker", ENOTDIR});
    EXPECT_EQ(space.ReadText("blocker"), "a file");
    EXPECT_EQ(space.ReadText("msg/jp/old.mes"), "kept");
}

TEST(CratelingNestedNames, AFolderThatMayNotBeWrittenSkipsOnlyItsEntry) {
    if (testing_support::OnWindows) GTEST_SKIP() << "a read-only folder on Windows takes new folders";
    namespace fs = std::filesystem;
    const Workspace space(false);
    fs::create_directory(space.Path("locked"));
    fs::permissions(space.Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    ExpectNestedExtraction(space, {"a read-only folder", "locked\\inner\\x.mes", "locked\\inner", EACCES});
    EXPECT_TRUE(fs::is_empty(space.Path("locked")));
    fs::permissions(space.Path("locked"), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(CratelingEntryFailure, ReportsANameTooLong) {
    if (testing_support::OnWindows) GTEST_SKIP() << "Windows reports a name too long under its own code";
    // Common Linux file systems allow 255 bytes for one part of a path, so 304 letters are refused
    // there.
    Check({"name too long", std::string(304, 'n'), false, "Runtime error  36 at 00030001", ENAMETOOLONG});
}

TEST_F(CratelingRun, EntriesWithoutANameAreSkippedAndReported) {
    // Entry 1 has no name; its bytes must not reach standard output either.
    WriteDirectory({{"msg", {{0, "a.mes"}, {2, "c.mes"}}}});
    WriteArchive({Text("a"), Text("SECRET BYTES"), Text("c")});
    const ProgramResult result = Run();
    EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", "a.mes", "#1 - No name, skipped!", "c.mes",
                                    "", "...done!", ""}));
    // The run reaches "...done!" but does not return 0, so a caller can tell that something was
    // skipped.
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(WrittenFiles(), (std::set<std::string>{"a.mes", "c.mes"}));
}

TEST_F(CratelingRun, UnsafeNamesAreSkippedAndReported) {
    // Run one folder down, so that a name escaping it would land where the test sees it.
    std::filesystem::create_directory(space_.Path("work"));
    // The names go up directly, go up after a step down, start at the root with either slash, or
    // carry a drive letter. "sub" is never created, so its name must be refused by its form:
    // trying to open it would end the run with a run-time error. The plain last name shows that
    // the run goes on.
    const std::vector<std::string> names = {"../up.mes", "sub\\..\\..\\up2.mes", "/tmp/crateling-absolute.mes",
                                            "\\root.mes", "C:drive.mes", "ok.mes"};
    DirectorySection section{"msg", {}};
    std::vector<Bytes> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        section.Files.push_back({static_cast<std::uint16_t>(i), names[i]});
        entries.push_back(Text(names[i]));
    }
    space_.WriteFile("work/arc.arc", Gzip(BuildDirectory({section})));
    space_.WriteFile("work/msg.arc", BuildMessageArchive(entries));

    const ProgramResult result = testing_support::RunProgram(CRATELING_PATH, {}, space_.Path("work"));
    EXPECT_EQ(result.Stdout,
              Lines({BannerLine, "", "Unpacking...", "", "../up.mes - Unsafe name, skipped!",
                     "sub\\..\\..\\up2.mes - Unsafe name, skipped!", "/tmp/crateling-absolute.mes - Unsafe name, skipped!",
                     "\\root.mes - Unsafe name, skipped!", "C:drive.mes - Unsafe name, skipped!", "ok.mes", "",
                     "...done!", ""}));
    EXPECT_EQ(result.ExitCode, 3);
    // The listing starts at the outer folder, so a file written one level up would appear here as
    // "up.mes".
    EXPECT_EQ(WrittenFiles(), (std::set<std::string>{"work/ok.mes"}));
    // This path lies outside the workspace, where the listing cannot see it.
    EXPECT_FALSE(std::filesystem::exists("/tmp/crateling-absolute.mes"));
}

// Index 65,536 must not match the FileRecord of index 0.
TEST_F(CratelingRun, EntryIndicesBeyondSixteenBitsFindNoName) {
    WriteDirectory({{"msg", {{0, "zero.mes"}}}});
    // The entries have indices 0 to 65,536, and the last of them becomes 0 when cut to 16 bits.
    WriteArchive(std::vector<Bytes>(65537));
    const ProgramResult result = Run();
    const auto lines = testing_support::SplitLines(result.Stdout);
    // Four lines come before the entries and three after. A wrong count ends the test here, before
    // the lines below are indexed.
    ASSERT_EQ(lines.size(), 4u + 65537u + 3u);
    EXPECT_EQ(lines[4], "zero.mes\r");
    EXPECT_EQ(lines[5], "#1 - No name, skipped!\r");
    EXPECT_EQ(lines[4 + 65536], "#65536 - No name, skipped!\r");
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(WrittenFiles(), std::set<std::string>{"zero.mes"});
}

// A working folder with spaces and letters beyond ASCII, and entry names in
// UTF-8: the files land under those names, standard output has their bytes.
TEST(CratelingUnicodeFolder, WritesEntriesUnderUtf8Names) {
    for (const char* folder : {"Перевод с пробелом", "Папка Ωμέγα"}) {
        SCOPED_TRACE(folder);
        const Workspace space(folder, false);
        std::filesystem::create_directory(space.Path("Глава"));
        // Each entry holds its own stored name, so the file read back through a forward slash
        // still contains the backslash.
        WriteInputsInto(space, {"a.mes", "Глава\\Ωμέγα.mes", "Сцена 2.mes"});
        const ProgramResult result = testing_support::RunProgram(CRATELING_PATH, {}, space.Root());
        EXPECT_EQ(result.Stdout, Lines({BannerLine, "", "Unpacking...", "", "a.mes", "Глава\\Ωμέγα.mes", "Сцена 2.mes",
                                        "", "...done!", ""}));
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(space.ReadText("a.mes"), "a.mes");
        EXPECT_EQ(space.ReadText("Глава/Ωμέγα.mes"), "Глава\\Ωμέγα.mes");
        EXPECT_EQ(space.ReadText("Сцена 2.mes"), "Сцена 2.mes");
    }
}

}  // namespace
