#include <gtest/gtest.h>

#include <cerrno>

#include "platform/file_error.h"
#include "platform/folder_search.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/text_writer.h"
#include "tests/support/workspace.h"

namespace platform {
namespace {

using testing_support::Bytes;
using testing_support::Workspace;

TEST(Wildcard, MatchesLikeTheDirectorySearch) {
    struct Case {
        const char* Pattern;
        const char* Name;
        bool Matches;
    };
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

TEST(FolderSearch, ListsMatchesSortedAndAnyKindOfEntry) {
    Workspace ws;
    ws.WriteText("src/b.mes", "");
    ws.WriteText("src/A.MES", "");
    ws.WriteText("src/c.bin", "");
    ws.WriteText("src/Глава Ω.Mes", "");  // listed in UTF-8, after every ASCII name
    std::filesystem::create_directory(ws.Path("src/dir.mes"));
    EXPECT_EQ(FindMatches(ws.Path("src"), "*.mes"),
              (std::vector<std::string>{"A.MES", "b.mes", "dir.mes", "Глава Ω.Mes"}));
    EXPECT_TRUE(FindMatches(ws.Path("missing"), "*.mes").empty());
}

TEST(InputFile, ReadsAtAnyPositionAndShortAtTheEnd) {
    Workspace ws;
    Bytes data(200000);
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

    Bytes all(data.size() + 10);
    file.Seek(0);
    EXPECT_EQ(file.ReadSome(all.data(), all.size()), data.size());
    all.resize(data.size());
    EXPECT_EQ(all, data);
    file.Seek(data.size() + 100);
    EXPECT_EQ(file.ReadSome(small, 3), 0u);
    EXPECT_THROW(file.ReadExact(small, 1), FileError);
    file.Close();
}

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
            EXPECT_NE(std::string(error.what()).find(c.Name), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("(error " + std::to_string(c.Errno) + ")"), std::string::npos);
        }
    }
}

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
    writer.Write("{MES:0000}\r\n\xC0");
    writer.Write(std::string(300000, 'x'));
    writer.Close();
    const std::string text = ws.ReadText("txt/a.txt");
    EXPECT_EQ(text.size(), 13u + 300000u);
    EXPECT_EQ(text.substr(0, 13), "{MES:0000}\r\n\xC0");
    EXPECT_THROW(TextWriter(ws.Path("missing/a.txt")), FileError);
}

TEST(OutputFile, SeeksBackAndPastTheEndLikeAFile) {
    Workspace ws;
    {
        OutputFile out(ws.Path("dst/a.bin"));
        auto& buffer = out.Buffer();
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

TEST(OutputFile, KeepsWhatWasWrittenWhenAFailureUnwinds) {
    Workspace ws;
    try {
        OutputFile out(ws.Path("dst/a.bin"));
        out.Buffer().WriteByte(0x42);
        throw std::runtime_error("conversion failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ws.ReadFile("dst/a.bin"), Bytes{0x42});
}

}  // namespace
}  // namespace platform
