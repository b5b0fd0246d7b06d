/*
 * Runs the file layer against real files, each disk test in a Workspace of its own. Names are
 * matched and listed first, then read through InputFile, then written through OutputFile and
 * TextWriter. Both writers follow one course: the bytes gather in a temporary beside the target,
 * Close puts them in its place, and a writer destroyed without Close leaves the target alone.
 * CloseKeepingPrevious is the other way to finish, comparing the new bytes with the old file
 * first. Failures to open arrive as FileError, whose errno-style number the tests compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/folder_search.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/text_writer.h"
#include "tests/support/unprivileged.h"
#include "tests/support/workspace.h"

namespace platform {
namespace {

using testing_support::Bytes;
using testing_support::Workspace;

// The pattern must cover the whole name, ASCII letters match in either case, a star may stand for
// nothing (".mes" matches "*.mes") and a question mark takes exactly one character.
TEST(Wildcard, MatchesLikeTheDirectorySearch) {
    struct Case {
        const char* Pattern;
        const char* Name;
        bool Matches;
    };
    // The row "*.txt" against "a.txt.txt" needs a matcher that goes back: a star content with "a"
    // would leave the second ".txt" over, so it has to take "a.txt". "*a*b" on "xaxxb" asks the
    // same with two stars.
    const Case cases[] = {
        {"*.mes", "abc.mes", true},          {"*.mes", "ABC.MES", true},
        {"*.mes", "abc.mes.txt", false},     {"*.mes", ".mes", true},
        {"message_*.bin", "message_00.bin", true}, {"message_*.bin", "MESSAGE_0A.BIN", true},
        {"message_*.bin", "message_.bin", true},   {"message_*.bin", "messages_0.bin", false},
        {"*.txt", "a.txt.txt", true},        {"a?c", "abc", true}, {"a?c", "ac", false},
        {"*a*b", "xaxxb", true},             {"*a*b", "xaxxbc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesWildcard(c.Pattern, c.Name), c.Matches) << c.Pattern << " " << c.Name;
}

// Order is by byte value, so "A.MES" (41 hex) precedes "b.mes" (62 hex). A folder whose name
// matches is listed like a file, so callers must not assume that each result can be opened.
TEST(FolderSearch, ListsMatchesSortedAndAnyKindOfEntry) {
    Workspace ws;
    ws.WriteText("src/b.mes", "");
    ws.WriteText("src/A.MES", "");
    ws.WriteText("src/c.bin", "");
    ws.WriteText("src/Глава Ω.Mes", "");  // listed in UTF-8, after every ASCII name
    std::filesystem::create_directory(ws.Path("src/dir.mes"));
    EXPECT_EQ(FindMatches(ws.Path("src"), "*.mes"),
              (std::vector<std::string>{"A.MES", "b.mes", "dir.mes", "Глава Ω.Mes"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(FindMatches(ws.Path("missing"), "*.mes").empty());
}

TEST(InputFile, ReadsAtAnyPositionAndShortAtTheEnd) {
    Workspace ws;
    Bytes data(200000);
    // Since 7 is odd, the values repeat only after 256 bytes, so a read that is off by a few bytes
    // shows. data[70002] is 490014 modulo 256, which is 30, while its neighbours are 23 and 37.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    ws.WriteFile("src/data", data);

    InputFile file(ws.Path("src/data"));
    EXPECT_EQ(file.Size(), data.size());
    std::uint8_t small[3];
    file.Seek(70000);
    ASSERT_EQ(file.ReadSome(small, 3), 3u);
    EXPECT_EQ(small[2], data[70002]);
    file.Seek(5);  // back before the read-ahead window
    ASSERT_EQ(file.ReadSome(small, 3), 3u);
    EXPECT_EQ(small[0], data[5]);

    // Asks for ten bytes more than the file has: one ReadSome call must deliver all 200000 and
    // report that count, not stop earlier at the end of some inner buffer. The ten spare bytes are
    // cut off before the comparison.
    Bytes all(data.size() + 10);
    file.Seek(0);
    EXPECT_EQ(file.ReadSome(all.data(), all.size()), data.size());
    all.resize(data.size());
    EXPECT_EQ(all, data);
    // Seeking past the end is no error in itself. ReadSome then reports 0 bytes, while ReadExact,
    // which promises the full count, throws.
    file.Seek(data.size() + 100);
    EXPECT_EQ(file.ReadSome(small, 3), 0u);
    EXPECT_THROW(file.ReadExact(small, 1), FileError);
    file.Close();
}

// The constructor itself opens the file, so ADD_FAILURE is reached only if nothing was thrown. A
// folder has to be refused here with EISDIR, not later at the first read.
TEST(InputFile, OpenFailuresCarryTheErrorNumberAndName) {
    Workspace ws;
    std::filesystem::create_directory(ws.Path("src/folder.mes"));
    struct Case {
        const char* Name;
        int Errno;
    };
    for (const Case c : {Case{"src/none.mes", ENOENT}, Case{"src/Нет.mes", ENOENT}, Case{"src/folder.mes", EISDIR}}) {
        try {
            InputFile file(ws.Path(c.Name));
            ADD_FAILURE() << c.Name << " opened";
        } catch (const FileError& error) {
            EXPECT_EQ(error.ErrorNumber(), c.Errno);
            // The message must hold the name in UTF-8, the Cyrillic one included, since c.Name is
            // searched for byte by byte.
            EXPECT_NE(std::string(error.what()).find(c.Name), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("(error " + std::to_string(c.Errno) + ")"), std::string::npos);
        }
    }
}

// The open may ask for read access only: a request to write as well would be refused by the file's
// mode.
TEST(InputFile, OpensReadOnlyFiles) {
    Workspace ws;
    ws.WriteText("src/ro.mes", "ab");
    std::filesystem::permissions(ws.Path("src/ro.mes"), std::filesystem::perms::owner_read);
    InputFile file(ws.Path("src/ro.mes"));
    EXPECT_EQ(file.Size(), 2u);
}

TEST(TextWriter, ReplacesTheFileAndKeepsBytesAsGiven) {
    Workspace ws;
    ws.WriteText("txt/a.txt", "old content that is longer");
    TextWriter writer(ws.Path("txt/a.txt"));
    // Thirteen bytes: ten for the tag, two for CR LF and one C0, which is never valid in UTF-8.
    // They must come back unchanged, with no line end translated and no encoding checked or
    // repaired.
    writer.Write("{MES:0000}\r\n\xC0");
    writer.Write(std::string(300000, 'x'));
    writer.Close();
    const std::string text = ws.ReadText("txt/a.txt");
    EXPECT_EQ(text.size(), 13u + 300000u);
    EXPECT_EQ(text.substr(0, 13), "{MES:0000}\r\n\xC0");
    // The writer does not make a missing parent folder; the constructor throws.
    EXPECT_THROW(TextWriter(ws.Path("missing/a.txt")), FileError);
}

TEST(OutputFile, SeeksBackAndPastTheEndLikeAFile) {
    Workspace ws;
    {
        OutputFile out(ws.Path("dst/a.bin"));
        auto& buffer = out.Buffer();
        // Bytes skipped by a seek read as zero later. The header fills 0 to 3, bytes 4 to 15 are
        // never written, and AA and BB stand at 16 and 17, so the file is 18 bytes long. Going
        // back to 0 must not cut off what was already written at 16.
        buffer.Seek(16);
        buffer.WriteByte(0xAA);
        buffer.Seek(0);
        const std::uint8_t header[] = {1, 0, 0, 0};
        buffer.Write(header);
        buffer.Seek(17);
        buffer.WriteByte(0xBB);
        buffer.Seek(40);
        buffer.Write({});  // nothing written: the file does not grow
        out.Close();
    }
    EXPECT_EQ(ws.ReadFile("dst/a.bin"), testing_support::HexBytes("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AA BB"));
}

// The files of the output's folder, so that a temporary left behind shows.
std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no specified order, so they are sorted to make the
    // lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// A failure that unwinds an output before it is closed leaves the target as
// it was, or absent, and no temporary file beside it.
TEST(Outputs, AFailureLeavesTheTargetAsItWas) {
    const std::function<void(const std::filesystem::path&)> writers[] = {
        [](const std::filesystem::path& path) {
            OutputFile out(path);
            out.Buffer().Write(std::vector<std::uint8_t>(300000, 0x42));
            throw std::runtime_error("conversion failed");
        },
        [](const std::filesystem::path& path) {
            TextWriter out(path);
            out.Write(std::string(300000, 'x'));  // past the flush threshold: bytes already on disk
            throw std::runtime_error("conversion failed");
        },
    };
    for (const auto& write : writers) {
        Workspace ws;
        ws.WriteText("dst/old.bin", "previous");
        EXPECT_THROW(write(ws.Path("dst/old.bin")), std::runtime_error);
        EXPECT_THROW(write(ws.Path("dst/new.bin")), std::runtime_error);
        EXPECT_EQ(ws.ReadText("dst/old.bin"), "previous");
        // One listing covers both failed writes: "new.bin" must not have appeared, and neither
        // write may have left its temporary.
        EXPECT_EQ(FolderNames(ws.Path("dst")), std::vector<std::string>{"old.bin"});
    }
}

// A file made read-only by its owner is not replaced behind their back (as
// root, the open is made as an unprivileged user, whom the mode binds).
TEST(Outputs, AReadOnlyTargetIsNotReplaced) {
    Workspace ws;
    ws.WriteText("dst/a.mes", "protected");
    std::filesystem::permissions(ws.Path("dst/a.mes"), std::filesystem::perms::owner_read);
    // Each way the open can end has its own number, so a failed comparison tells them apart: 1 for
    // opened, 2 for another errno, 3 for an error that names another path.
    enum Outcome { Refused, Opened, OtherNumber, OtherPath };
    const auto open = [&ws]() -> int {
        try {
            // On POSIX, renaming over a file needs write access to the folder, not to the file.
            // The target's mode alone would therefore not stop a temporary from replacing it, and
            // the refusal has to come from the output, here already when it is constructed.
            OutputFile out(ws.Path("dst/a.mes"));
            return Opened;
        } catch (const FileError& error) {
            if (error.ErrorNumber() != EACCES) return OtherNumber;
            // The error must name the target the caller asked for, not the temporary beside it.
            return error.Path() == ws.Path("dst/a.mes") ? Refused : OtherPath;
        }
    };
    EXPECT_EQ(testing_support::CallUnprivileged(open, ws.Root()), Refused);
    EXPECT_EQ(ws.ReadText("dst/a.mes"), "protected");
    EXPECT_EQ(FolderNames(ws.Path("dst")), std::vector<std::string>{"a.mes"});
}

// The temporary name matches none of the batches' patterns, so that a
// batch never takes a temporary for an input.
TEST(Outputs, TheTemporaryNameMatchesNoBatchPattern) {
    Workspace ws;
    for (const char* name : {"a.mes", "message_01.bin", "a.mes.txt", "MESSAGE_02.BIN.TXT"}) {
        TextWriter out(ws.Path(std::string("dst/") + name));
        out.Write("x");
        const auto names = FolderNames(ws.Path("dst"));
        // The writer is still open, so the single entry is its temporary; the target does not
        // exist yet. Leaving the loop body without Close removes it again, which the next round
        // relies on to find one entry.
        ASSERT_EQ(names.size(), 1u);
        for (const char* pattern : {"*.mes", "message_*.bin", "*.txt"}) {
            EXPECT_FALSE(MatchesWildcard(pattern, names[0])) << names[0] << " matches " << pattern;
        }
    }
}

TEST(TextWriter, KeepsAPreviousScriptThatDiffers) {
    struct Case {
        const char* Label;
        const char* Previous;  // nullptr: no script yet
        const char* Fresh;
        bool Kept;
    };
    const std::string large(700000, 'y');
    // Same length as the large text but different in byte 700000, so neither comparing sizes nor
    // comparing only the first chunk can tell the two apart.
    const std::string lastByteOther = large.substr(0, large.size() - 1) + 'z';
    const std::string larger = large + "y";
    const Case cases[] = {
        {"no previous script", nullptr, "new", false},
        {"same bytes", "same", "same", false},
        {"same size, other bytes", "abcd", "abce", true},
        {"shorter", "abc", "abcd", true},
        {"longer", "abcde", "abcd", true},
        {"empty", "", "abcd", true},
        {"longer than a compare chunk, same", large.c_str(), large.c_str(), false},
        {"several chunks, the last byte other", large.c_str(), lastByteOther.c_str(), true},
        {"several chunks, one byte longer", larger.c_str(), large.c_str(), true},
        {"several chunks, one byte shorter", large.c_str(), larger.c_str(), true},
    };
    // Each case with buffers of its own, then all of them with the buffers of
    // one room passed from writer to writer, as a batch's thread does.
    WriterRoom room;
    for (const bool shared : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Label) + (shared ? ", buffers of a shared room" : ""));
            Workspace ws;
            // This backup may be replaced only when the previous script really differs; in the
            // other cases it must survive.
            ws.WriteText("txt/a.txt.bak", "older backup");
            // An old time, which a file that is not rewritten keeps (read back
            // as the file system stores it, to its own precision).
            std::filesystem::file_time_type old{};
            if (c.Previous != nullptr) {
                ws.WriteText("txt/a.txt", c.Previous);
                std::filesystem::last_write_time(ws.Path("txt/a.txt"),
                                                 std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
                old = std::filesystem::last_write_time(ws.Path("txt/a.txt"));
            }
            const auto out = shared ? std::make_unique<TextWriter>(ws.Path("txt/a.txt"), room)
                                    : std::make_unique<TextWriter>(ws.Path("txt/a.txt"));
            // In pieces, so that the bytes go out in several flushes, as a script's do.
            const std::string_view fresh = c.Fresh;
            // 700000 bytes go out in seven writes, 700001 in eight, the last of a single byte.
            for (std::size_t at = 0; at < fresh.size(); at += 100000) out->Write(fresh.substr(at, 100000));
            // True means that the old script was moved to the backup name. An empty old script
            // counts as a previous one too, and its backup is then an empty file.
            EXPECT_EQ(out->CloseKeepingPrevious(ws.Path("txt/a.txt.bak")), c.Kept);
            EXPECT_EQ(ws.ReadText("txt/a.txt"), c.Fresh);
            EXPECT_EQ(ws.ReadText("txt/a.txt.bak"), c.Kept ? c.Previous : "older backup");
            // The script and its backup, and no temporary, however the writer ended.
            EXPECT_EQ(FolderNames(ws.Path("txt")).size(), 2u);
            // A previous script that was not kept had the same bytes, and then the file must not
            // be touched, which its time 48 hours back reveals.
            const bool same = c.Previous != nullptr && !c.Kept;
            if (same) {
                EXPECT_EQ(std::filesystem::last_write_time(ws.Path("txt/a.txt")), old) << "rewritten all the same";
            }
        }
    }
    // Every writer of the loops is destroyed by now, so what the room holds was handed back to it.
    EXPECT_GT(room.Buffer.capacity(), 0u) << "the room got its buffer back";
    EXPECT_NE(room.Scratch, nullptr) << "the room got its comparison room back";
}

}  // namespace
}  // namespace platform
