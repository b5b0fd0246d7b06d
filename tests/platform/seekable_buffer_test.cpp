// A spilling image leaves in its file the very bytes that the image held in
// memory would have, whatever the window and the order of the writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_error.h"
#include "platform/seekable_buffer.h"
#include "platform/target_comparison.h"
#include "platform/temporary_output.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace platform {
namespace {

using testing_support::Bytes;
using testing_support::Workspace;

// A seek, then the bytes written there: in one Write, or byte by byte as the
// tables are. No bytes: a seek alone, or a Write of nothing.
struct Step {
    std::uint64_t Position;
    Bytes Data;
    bool ByteByByte = false;
};
using Steps = std::vector<Step>;

void Apply(SeekableBuffer& image, const Steps& steps) {
    for (const Step& step : steps) {
        image.Seek(step.Position);
        if (step.ByteByByte) {
            for (const std::uint8_t value : step.Data) image.WriteByte(value);
        } else {
            image.Write(step.Data);
        }
    }
}

Bytes InMemory(const Steps& steps) {
    SeekableBuffer image;
    Apply(image, steps);
    return image.Bytes();
}

// The file left by an image spilling through a window of `window` bytes.
Bytes Spilled(const Workspace& ws, const Steps& steps, std::size_t window) {
    {
        TemporaryOutput output(ws.Path("dst/a.mes"));
        SeekableBuffer image;
        image.SpillInto(output, window);
        Apply(image, steps);
        image.FinishReportingUnchanged();
        output.Commit();
    }
    return ws.ReadFile("dst/a.mes");
}

// `count` bytes counting up from `first`, so that a misplaced byte shows.
Bytes Counting(std::uint8_t first, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// 36 bytes in writes of 4: a window of 16 stores bytes 0 to 31 in two parts
// and holds the last 4.
Steps ThirtySixBytes() {
    Steps steps;
    for (std::uint64_t k = 0; k < 9; ++k) steps.push_back({k * 4, Counting(static_cast<std::uint8_t>(k * 4), 4)});
    return steps;
}

void ExpectSpilledAsInMemory(const Workspace& ws, const Steps& steps) {
    const Bytes expected = InMemory(steps);
    for (const std::size_t window : {std::size_t{1}, std::size_t{16}, std::size_t{64}}) {
        SCOPED_TRACE("window " + std::to_string(window));
        const Bytes spilled = Spilled(ws, steps, window);
        EXPECT_EQ(spilled, expected) << testing_support::ToHex(spilled) << "\n" << testing_support::ToHex(expected);
    }
}

// An image spilling through `window` bytes over a file that holds `previous`,
// compared with it as it goes. The file must end as the image; returns
// whether the image found it equal, and then checks that nothing was written.
bool SpilledOver(const Workspace& ws, const Steps& steps, std::size_t window, const Bytes& previous) {
    ws.WriteFile("dst/a.mes", previous);
    bool unchanged = false;
    {
        TemporaryOutput output(ws.Path("dst/a.mes"));
        TargetComparison comparison(ws.Path("dst/a.mes"));
        SeekableBuffer spilling;
        spilling.SpillInto(output, &comparison, window);
        Apply(spilling, steps);
        unchanged = spilling.FinishReportingUnchanged();
        comparison.Release();
        if (unchanged) {
            EXPECT_EQ(ws.ReadFile("dst/" + output.TemporaryPath().filename().string()), Bytes()) << "written all the same";
            output.Discard();
        } else {
            output.Commit();
        }
    }
    const Bytes image = InMemory(steps);
    EXPECT_EQ(ws.ReadFile("dst/a.mes"), image) << testing_support::ToHex(ws.ReadFile("dst/a.mes")) << "\n"
                                                << testing_support::ToHex(image);
    if (unchanged) {
        EXPECT_EQ(previous, image) << "found equal to other bytes";
    }
    return unchanged;
}

struct SpillCase {
    const char* Label;
    Steps Sequence;
    // Bytes written again over bytes written before, not over room left as a
    // gap: a file equal to the image may then be rewritten all the same.
    bool Rewrites = false;
};

// Write sequences that take the stored part, the window and the patches
// through every way they meet.
std::vector<SpillCase> SpillCases() {
    const Bytes filler(6, 0xFF);
    auto withSteps = [](Steps steps, const std::vector<Step>& more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    return {
        {"nothing written", {}},
        {"a block: messages after its table's room, then the table word by word and the filler",
         {{10, Counting(0x10, 7)}, {17, Counting(0x20, 7)}, {24, Counting(0x30, 7)}, {31, Counting(0x40, 7)},
          {38, Counting(0x50, 7)}, {0, Counting(0xA0, 4), true}, {4, filler}}},
        {"blocks at 16-byte bounds, then the container header byte by byte",
         {{20, Counting(0x10, 30)}, {50, Counting(0x30, 9)}, {16, Counting(0xA0, 4), true}, {68, Counting(0x50, 20)},
          {88, Counting(0x70, 20)}, {64, Counting(0xB0, 4), true}, {0, Counting(0xC0, 12), true}}},
        {"a write from below the stored part to past the end",
         withSteps(ThirtySixBytes(), {{10, Counting(0x80, 50)}, {40, Counting(0xC0, 2)}}), true},
        {"a gap past the end after a store",
         withSteps(ThirtySixBytes(), {{45, Counting(0x80, 5)}, {80, Counting(0x90, 1)}})},
        {"two patches to one place: the later wins",
         withSteps(ThirtySixBytes(), {{4, Counting(0x80, 3)}, {2, Counting(0x90, 4)}, {4, Counting(0xA0, 1), true}}), true},
        {"a patch that starts inside the last one and runs past it",
         withSteps(ThirtySixBytes(), {{3, Counting(0x80, 4)}, {5, Counting(0x90, 6)}, {1, Counting(0xA0, 2), true}}), true},
        {"a seek past the end with no write adds nothing",
         withSteps(ThirtySixBytes(), {{100, {}}, {3, Counting(0x80, 2), true}, {200, {}}}), true},
    };
}

TEST(SpillingImage, LeavesTheImageThatMemoryWouldHold) {
    Workspace ws;
    for (const auto& c : SpillCases()) {
        SCOPED_TRACE(c.Label);
        ExpectSpilledAsInMemory(ws, c.Sequence);
    }
}

// An image compared with the file it replaces writes nothing while they
// match: over the same bytes it leaves the file as it is, tables written last
// into their room included; over any other bytes, wherever they differ, the
// file ends as the image.
TEST(SpillingImage, OverTheSameBytesWritesNothingAndOverOthersLeavesTheImage) {
    Workspace ws;
    for (const auto& c : SpillCases()) {
        const Bytes image = InMemory(c.Sequence);
        std::vector<std::pair<std::string, Bytes>> targets = {
            {"the same bytes", image}, {"one byte more", image}, {"empty", {}}};
        targets[1].second.push_back(0);
        if (!image.empty()) targets.push_back({"one byte less", Bytes(image.begin(), image.end() - 1)});
        for (std::size_t at = 0; at < image.size(); at += 5) {
            Bytes other = image;
            other[at] ^= 0x5A;
            targets.push_back({"byte " + std::to_string(at) + " other", other});
        }
        for (const auto& [label, previous] : targets) {
            for (const std::size_t window : {std::size_t{1}, std::size_t{16}, std::size_t{64}}) {
                SCOPED_TRACE(std::string(c.Label) + ", over " + label + ", window " + std::to_string(window));
                const bool unchanged = SpilledOver(ws, c.Sequence, window, previous);
                if (unchanged || !c.Rewrites) {
                    EXPECT_EQ(unchanged, previous == image);
                }
            }
        }
    }
}

// An image only compared with an original says whether it is the original's
// bytes, wherever they differ, and never writes: the folder keeps the
// original alone, as it was.
TEST(ComparedImage, SaysWhetherItIsTheOriginalAndWritesNothing) {
    Workspace ws;
    for (const auto& c : SpillCases()) {
        const Bytes image = InMemory(c.Sequence);
        std::vector<std::pair<std::string, Bytes>> originals = {
            {"the same bytes", image}, {"one byte more", image}, {"empty", {}}};
        originals[1].second.push_back(0);
        if (!image.empty()) originals.push_back({"one byte less", Bytes(image.begin(), image.end() - 1)});
        for (std::size_t at = 0; at < image.size(); at += 3) {
            Bytes other = image;
            other[at] ^= 0x5A;
            originals.push_back({"byte " + std::to_string(at) + " other", other});
        }
        for (const auto& [label, original] : originals) {
            for (const std::size_t window : {std::size_t{1}, std::size_t{16}, std::size_t{64}}) {
                SCOPED_TRACE(std::string(c.Label) + ", against " + label + ", window " + std::to_string(window));
                ws.WriteFile("src/a.mes", original);
                bool same = false;
                {
                    TargetComparison comparison(ws.Path("src/a.mes"));
                    SeekableBuffer compared;
                    compared.CompareWith(comparison, window);
                    Apply(compared, c.Sequence);
                    same = compared.FinishReportingUnchanged();
                    comparison.Release();
                }
                // A byte written over another may make an equal image seem other, never the reverse.
                if (same || !c.Rewrites) {
                    EXPECT_EQ(same, original == image);
                }
                EXPECT_EQ(ws.ReadFolder("src"), (std::map<std::string, Bytes>{{"a.mes", original}}));
                EXPECT_TRUE(std::filesystem::is_empty(ws.Path("dst")));
            }
        }
    }
}

// A rewrite at every place around the ends of the stored parts (16 and 32
// with a window of 16) and of the window (36): below, across, at and past each.
TEST(SpillingImage, RewritesAroundTheStoredPartAsInMemory) {
    Workspace ws;
    for (std::uint64_t start = 0; start <= 44; ++start) {
        for (const std::size_t length : {std::size_t{1}, std::size_t{5}, std::size_t{24}}) {
            for (const bool byteByByte : {false, true}) {
                SCOPED_TRACE("at " + std::to_string(start) + ", " + std::to_string(length) + " bytes" +
                             (byteByByte ? " byte by byte" : ""));
                Steps steps = ThirtySixBytes();
                steps.push_back({start, Counting(0x80, length), byteByByte});
                steps.push_back({start + 3, Counting(0xC0, 2)});
                ExpectSpilledAsInMemory(ws, steps);
            }
        }
    }
}

// Sequences of seeks and writes of every kind, drawn with a fixed seed.
TEST(SpillingImage, RandomWritesLeaveTheImageThatMemoryWouldHold) {
    Workspace ws;
    std::mt19937 random(20261218);
    auto below = [&](std::uint32_t limit) {
        return std::uniform_int_distribution<std::uint32_t>(0, limit - 1)(random);
    };
    for (int sequence = 0; sequence < 200; ++sequence) {
        Steps steps;
        std::uint64_t end = 0;
        for (int k = 0; k < 30; ++k) {
            // Mostly appends, as the encoder writes, with seeks back and past the end.
            const std::uint64_t position = below(3) != 0 ? end : below(static_cast<std::uint32_t>(end) + 40);
            Step step{position, Counting(static_cast<std::uint8_t>(below(256)), below(24)), below(4) == 0};
            if (!step.Data.empty()) end = std::max(end, position + step.Data.size());
            steps.push_back(std::move(step));
        }
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        ExpectSpilledAsInMemory(ws, steps);
        // Compared with the file it replaces: the same bytes, and one byte other.
        Bytes previous = InMemory(steps);
        (void)SpilledOver(ws, steps, 16, previous);
        if (!previous.empty()) {
            previous[below(static_cast<std::uint32_t>(previous.size()))] ^= 0x01;
            EXPECT_FALSE(SpilledOver(ws, steps, 16, previous));
        }
        if (HasFailure()) break;
    }
}

// A write that the disk refuses surfaces when the window is stored, as the
// error of the target, whose previous file stays.
TEST(SpillingImage, AFailedWriteNamesTheTarget) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the file size limit is set with setrlimit";
#ifndef _WIN32
    Workspace ws;
    ws.WriteText("dst/a.mes", "previous");
    {
        TemporaryOutput output(ws.Path("dst/a.mes"));
        SeekableBuffer image;
        image.SpillInto(output, 16);
        image.Write(Counting(0, 8));
        // Files may not grow past 12 bytes while the window is stored.
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto savedAction = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 12;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        try {
            image.Write(Counting(8, 16));
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.ErrorNumber(), EFBIG);
            EXPECT_EQ(error.Path(), ws.Path("dst/a.mes"));
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, savedAction);
    }
    EXPECT_EQ(ws.ReadText("dst/a.mes"), "previous");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ws.Path("dst")), std::filesystem::directory_iterator()), 1)
        << "the temporary file is gone";
#endif
}

}  // namespace
}  // namespace platform
