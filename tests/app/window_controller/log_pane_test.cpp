// The log as both windows keep it: its lines, and which of them a pane shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/window_controller/log_layout.h"
#include "app/window_controller/log_lines.h"

namespace scrivolt {
namespace {

TEST(LogLines, KeepsEveryLineOfEveryBlock) {
    LogLines log;
    log.Append("Декомпиляция...\nDIALOG.MES");
    log.Append("");
    log.Append("\n...всё.");
    ASSERT_EQ(log.Count(), 5u);
    EXPECT_EQ(log.Line(1), "DIALOG.MES");
    EXPECT_EQ(log.Line(2), "");
    EXPECT_EQ(log.Line(3), "");
    EXPECT_EQ(log.Text("\r\n"), "Декомпиляция...\r\nDIALOG.MES\r\n\r\n\r\n...всё.");
    EXPECT_EQ(log.Join(1, 2, "|"), "DIALOG.MES|");
    EXPECT_EQ(LogLines().Text("\n"), "");
}

// Lines already held stay where they are while the log grows by many
// megabytes, in blocks and in lines longer than a chunk.
TEST(LogLines, LinesStayWholeAsTheLogGrows) {
    LogLines log(SIZE_MAX);
    log.Append("first");
    const std::string_view first = log.Line(0);
    const std::string longLine(3 * 1024 * 1024, 'x');
    std::string block;
    for (int i = 0; i < 40000; ++i) block += "line " + std::to_string(i) + "\n";
    block.pop_back();
    for (int round = 0; round < 20; ++round) {
        log.Append(block);
        log.Append(longLine);
    }
    ASSERT_EQ(log.Count(), 1u + 20 * 40001);
    EXPECT_EQ(first.data(), log.Line(0).data());
    EXPECT_EQ(log.Line(0), "first");
    EXPECT_EQ(log.Line(1 + 39999), "line 39999");
    EXPECT_EQ(log.Line(1 + 40000), longLine);
    EXPECT_EQ(log.Line(log.Count() - 2), "line 39999");
    EXPECT_EQ(log.Line(log.Count() - 1).size(), longLine.size());
}

// Beyond its limit the log drops its oldest lines and says so once, first.
TEST(LogLines, DropsTheOldestBeyondItsLimit) {
    struct Case {
        const char* Name;
        std::size_t Limit;
        std::vector<std::string> Blocks;
        std::string Expected;  // the lines held, joined with '|'
        std::size_t Dropped;
    };
    const std::string notice(DroppedLinesNotice);
    const Case cases[] = {
        {"at the limit nothing goes", 3, {"a\nb", "c"}, "a|b|c", 0},
        {"one over: the notice, then the newest", 3, {"a\nb\nc\nd"}, notice + "|b|c|d", 1},
        {"over in several appends: one notice", 3, {"a\nb", "c\nd", "e", "f\ng"}, notice + "|e|f|g", 4},
        {"a block larger than the limit", 2, {"a", "b\nc\nd\ne"}, notice + "|d|e", 3},
        {"empty lines count as lines", 2, {"a\n\n"}, notice + "||", 1},
    };
    for (const Case& c : cases) {
        LogLines log(c.Limit);
        for (const std::string& block : c.Blocks) log.Append(block);
        EXPECT_EQ(log.Text("|"), c.Expected) << c.Name;
        EXPECT_EQ(log.DroppedCount(), c.Dropped) << c.Name;
        EXPECT_EQ(log.Count(), c.Limit + (c.Dropped != 0 ? 1 : 0)) << c.Name;
    }
}

// Dropping gives memory back: the chunks of a log far beyond its limit stay few.
TEST(LogLines, DroppedChunksAreGivenBack) {
    const std::string line(1000, 'x');
    std::string block;
    for (int i = 0; i < 100; ++i) block += line + "\n";
    block.pop_back();
    LogLines bounded(1000);
    LogLines unbounded(SIZE_MAX);
    for (int round = 0; round < 200; ++round) {
        bounded.Append(block);
        unbounded.Append(block);
        bounded.Append(std::to_string(round));
        unbounded.Append(std::to_string(round));
    }
    EXPECT_GE(unbounded.ChunkCount(), 19u);
    // 1000 lines of 1000 bytes fill one chunk; the partly dropped one is the other.
    EXPECT_LE(bounded.ChunkCount(), 2u);
    EXPECT_EQ(bounded.Count(), 1001u);
    EXPECT_EQ(bounded.Line(bounded.Count() - 1), "199");
    EXPECT_EQ(bounded.Line(1), line);
}

// Lines of 10 pixels, except line 5 (wrapped into three rows) and, in the
// tall log, line 2 (taller than the pane).
int Height(std::size_t index) { return index == 5 ? 30 : 10; }
int TallHeight(std::size_t index) { return index == 2 ? 500 : 10; }

struct Placement {
    const char* Case;
    std::size_t LineCount;
    bool Following;
    std::size_t TopLine;
    std::vector<PlacedLine> Expected;
};

TEST(LogLayout, PlacesTheLinesInSight) {
    const LogPane pane{45, 1};
    const Placement cases[] = {
        {"empty log", 0, true, 0, {}},
        {"short log follows from the top", 2, true, 0, {{0, 1, 10}, {1, 11, 10}}},
        {"following: the last line ends at the pane's bottom", 9, true, 0, {{5, -15, 30}, {6, 15, 10}, {7, 25, 10}, {8, 35, 10}}},
        {"scrolled: from the top line down", 9, false, 3, {{3, 1, 10}, {4, 11, 10}, {5, 21, 30}}},
        {"scrolled past the end shows the last line", 9, false, 40, {{8, 1, 10}}},
    };
    for (const Placement& c : cases) {
        std::vector<PlacedLine> placed = PlaceLogLines(c.LineCount, c.Following, c.TopLine, pane, Height);
        ASSERT_EQ(placed.size(), c.Expected.size()) << c.Case;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].Index, c.Expected[i].Index) << c.Case;
            EXPECT_EQ(placed[i].Top, c.Expected[i].Top) << c.Case;
            EXPECT_EQ(placed[i].Height, c.Expected[i].Height) << c.Case;
        }
    }
}

TEST(LogLayout, LastPageHoldsTheLinesThatFitWhole) {
    const LogPane pane{45, 1};
    // 44 pixels of room: lines 8, 7, 6 (30) and not 5 (30 more).
    EXPECT_EQ(FindLastPage(9, pane, Height).FirstLine, 6u);
    EXPECT_EQ(FindLastPage(9, pane, Height).LineCount, 3u);
    // Fewer lines than the room: the page starts at the first line.
    EXPECT_EQ(FindLastPage(3, pane, Height).FirstLine, 0u);
    EXPECT_EQ(FindLastPage(3, pane, Height).LineCount, 3u);
    // A line taller than the pane is a page of its own.
    EXPECT_EQ(FindLastPage(3, pane, TallHeight).FirstLine, 2u);
    EXPECT_EQ(FindLastPage(3, pane, TallHeight).LineCount, 1u);
    EXPECT_EQ(FindLastPage(0, pane, Height).LineCount, 0u);
}

TEST(LogLayout, LineUnderAPoint) {
    const std::vector<PlacedLine> placed{{4, 1, 10}, {5, 11, 30}, {6, 41, 10}};
    EXPECT_EQ(LineAtHeight(placed, 0), 4u);
    EXPECT_EQ(LineAtHeight(placed, 10), 4u);
    EXPECT_EQ(LineAtHeight(placed, 11), 5u);
    EXPECT_EQ(LineAtHeight(placed, 40), 5u);
    EXPECT_EQ(LineAtHeight(placed, 500), 6u);
    EXPECT_EQ(LineAtHeight({}, 3), 0u);
}

}  // namespace
}  // namespace scrivolt
