#pragma once
// Which log lines a pane shows and where, for both windows: the toolkits only
// say how tall a line is once wrapped at the pane's width. Lines are scrolled
// whole, so the scroll bar counts lines, not pixels, and a log of any length
// costs only the lines in sight.
#include <cstddef>
#include <functional>
#include <vector>

namespace scrivolt {

struct PlacedLine {
    std::size_t Index;
    int Top;
    int Height;
};

// The height in pixels of line `index` once wrapped.
using LineHeightFunction = std::function<int(std::size_t index)>;

struct LogPane {
    int Height = 0;     // of the area the lines are drawn in
    int TopMargin = 0;  // above the first line
};

// The lines in sight: from `topLine` down, or, when `following`, from the
// last line up so that it sits at the bottom (a log shorter than the pane
// then starts at the top like any other).
std::vector<PlacedLine> PlaceLogLines(std::size_t lineCount, bool following, std::size_t topLine, LogPane pane,
                                      const LineHeightFunction& lineHeight);

// The scroll bar's last place, the first line wholly in sight when the pane
// is filled from the last line up, and how many lines that page holds.
struct LastPage {
    std::size_t FirstLine = 0;
    std::size_t LineCount = 0;
};
LastPage FindLastPage(std::size_t lineCount, LogPane pane, const LineHeightFunction& lineHeight);

// The line under `y` among `placed`: the last one when `y` is below them all.
std::size_t LineAtHeight(const std::vector<PlacedLine>& placed, int y);

}  // namespace scrivolt
