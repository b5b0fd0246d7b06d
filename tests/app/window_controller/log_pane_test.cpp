// The log as both windows keep it: its lines, and which of them a pane shows.
#include <gtest/gtest.h>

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
    LogLines log;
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

TEST(LineSelection, RunsEitherWay) {
    const LineSelection up{7, 3, true};
    EXPECT_EQ(up.First(), 3u);
    EXPECT_EQ(up.Last(), 7u);
    EXPECT_TRUE(up.Contains(3));
    EXPECT_TRUE(up.Contains(7));
    EXPECT_FALSE(up.Contains(8));
    EXPECT_FALSE((LineSelection{0, 9, false}).Contains(4));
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
