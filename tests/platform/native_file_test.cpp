// NativeFile, the one file call layer of every platform: the same results and
// the same errno-style numbers on POSIX and on Windows.
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <numeric>
#include <vector>

#include "platform/native_file.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace platform {
namespace {

using testing_support::Bytes;
using testing_support::Workspace;

// Every byte value, so that 0A, 0D and 1A are among them, then a second round.
Bytes EveryByteTwice() {
    Bytes bytes(512);
    std::iota(bytes.begin(), bytes.begin() + 256, std::uint8_t{0});
    std::iota(bytes.begin() + 256, bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST(NativeFile, WritesAndReadsEveryByteAtAnyOffset) {
    Workspace ws;
    const Bytes data = EveryByteTwice();
    {
        NativeFile out;
        ASSERT_EQ(out.CreateForWriting(ws.Path("dst/Файл.bin")), 0);
        ASSERT_EQ(WriteAll(out, data.data(), data.size()), 0);
        EXPECT_EQ(out.Close(), 0);
        EXPECT_FALSE(out.IsOpen());
    }
    EXPECT_EQ(ws.ReadFile("dst/Файл.bin"), data);

    NativeFile in;
    ASSERT_EQ(in.OpenForReading(ws.Path("dst/Файл.bin")), 0);
    std::uint64_t size = 0;
    ASSERT_EQ(in.Size(size), 0);
    EXPECT_EQ(size, data.size());

    struct Case {
        std::int64_t Offset;
        std::size_t Count;
        std::size_t Got;
    };
    for (const Case c : {Case{0, 512, 512}, Case{0x0A, 5, 5}, Case{0x1A, 1, 1}, Case{500, 100, 12}, Case{512, 1, 0},
                         Case{100000, 1, 0}}) {
        SCOPED_TRACE(c.Offset);
        Bytes got(c.Count, 0xEE);
        std::size_t read = 99;
        ASSERT_EQ(in.ReadAt(got.data(), got.size(), c.Offset, read), 0);
        ASSERT_EQ(read, c.Got);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(read), data.begin() + c.Offset));
    }
    // Positioned reads leave no shared position behind: the first bytes again.
    std::uint8_t first[2] = {};
    std::size_t read = 0;
    ASSERT_EQ(in.ReadAt(first, 2, 0, read), 0);
    EXPECT_EQ(first[1], 1);
    EXPECT_EQ(in.ReadAt(first, 1, -1, read), EINVAL);
    EXPECT_EQ(in.Close(), 0);
}

TEST(NativeFile, WritesAtAnyOffsetInAnyOrder) {
    Workspace ws;
    const Bytes data = EveryByteTwice();
    NativeFile out;
    ASSERT_EQ(out.CreateForWriting(ws.Path("dst/a.bin")), 0);
    // The second half before the first, then one byte over the first half.
    ASSERT_EQ(WriteAllAt(out, data.data() + 256, 256, 256), 0);
    ASSERT_EQ(WriteAllAt(out, data.data(), 256, 0), 0);
    ASSERT_EQ(WriteAllAt(out, "\x55", 1, 0x1A), 0);
    std::size_t put = 99;
    EXPECT_EQ(out.WriteAt("x", 1, std::numeric_limits<std::uint64_t>::max(), put), EFBIG);
    ASSERT_EQ(out.Close(), 0);
    Bytes expected = data;
    expected[0x1A] = 0x55;
    EXPECT_EQ(ws.ReadFile("dst/a.bin"), expected);
}

TEST(NativeFile, CreatingOverAFileEmptiesIt) {
    Workspace ws;
    ws.WriteText("dst/a.bin", "longer content");
    NativeFile out;
    ASSERT_EQ(out.CreateForWriting(ws.Path("dst/a.bin")), 0);
    ASSERT_EQ(WriteAll(out, "ab", 2), 0);
    ASSERT_EQ(out.Close(), 0);
    EXPECT_EQ(ws.ReadText("dst/a.bin"), "ab");
}

TEST(NativeFile, FailuresGiveTheErrnoNumbersOfPosix) {
    Workspace ws;
    std::filesystem::create_directory(ws.Path("src/Папка.mes"));
    ws.WriteText("src/file", "x");
    struct Case {
        const char* Label;
        bool Create;
        const char* Name;
        int Error;
    };
    const Case cases[] = {
        {"open a missing file", false, "src/none.mes", ENOENT},
        {"open in a missing folder", false, "nowhere/a.mes", ENOENT},
        {"open a folder", false, "src/Папка.mes", EISDIR},
        {"create in a missing folder", true, "nowhere/a.mes", ENOENT},
        {"create over a folder", true, "src/Папка.mes", EISDIR},
        {"create below a file", true, "src/file/a.mes", ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        NativeFile file;
        const int error = c.Create ? file.CreateForWriting(ws.Path(c.Name)) : file.OpenForReading(ws.Path(c.Name));
        EXPECT_EQ(error, c.Error);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_TRUE(std::filesystem::is_directory(ws.Path("src/Папка.mes")));
}

// Only a regular file is an input: a device, a FIFO or a socket would block
// or never end. Each fails at once with EIO; the test's timeout catches a hang.
TEST(NativeFile, OpensOnlyRegularFilesForReading) {
    Workspace ws;
    std::vector<std::filesystem::path> others;
    if (testing_support::OnWindows) {
        others.emplace_back("NUL");  // a character device
    } else {
        others.emplace_back("/dev/null");
        others.emplace_back("/dev/urandom");
#ifndef _WIN32
        ASSERT_EQ(::mkfifo(ws.Path("src/a.mes").c_str(), 0600), 0);  // no writer: a blocking open waits forever
        others.push_back(ws.Path("src/a.mes"));
        std::filesystem::create_symlink("/dev/urandom", ws.Path("src/u.mes"));
        others.push_back(ws.Path("src/u.mes"));
#endif
    }
    for (const auto& path : others) {
        SCOPED_TRACE(path.string());
        NativeFile file;
        EXPECT_EQ(file.OpenForReading(path), EIO);
        EXPECT_FALSE(file.IsOpen());
    }
}

}  // namespace
}  // namespace platform
