/*
 * Places whole lines in a pane by adding up their heights, either down from a given line or up
 * from the last. Heights are asked for one line at a time and the loops stop once the pane is
 * full, so a long log is not measured throughout.
 */
#include "app/window_controller/log_layout.h"

#include <algorithm>

namespace scrivolt {

std::vector<PlacedLine> PlaceLogLines(std::size_t lineCount, bool following, std::size_t topLine, LogPane pane,
                                      const LineHeightFunction& lineHeight) {
    std::vector<PlacedLine> placed;
    if (lineCount == 0) return placed;
    if (following) {
        int bottom = pane.Height;
        // With a height of 100, a margin of 4 and lines of 30, the tops are 70, 40, 10 and -20:
        // the uppermost line may be cut off.
        for (std::size_t index = lineCount; index-- > 0 && bottom > pane.TopMargin;) {
            const int height = lineHeight(index);
            bottom -= height;
            placed.push_back({index, bottom, height});
        }
        std::reverse(placed.begin(), placed.end());
        // Two such lines end at 40 and 70; the gap of 36 moves them to 4 and 34.
        if (const int gap = placed.front().Top - pane.TopMargin; gap > 0)
            for (PlacedLine& line : placed) line.Top -= gap;
        return placed;
    }
    int top = pane.TopMargin;
    // A `topLine` past the end falls back to the last line.
    for (std::size_t index = std::min(topLine, lineCount - 1); index < lineCount && top < pane.Height; ++index) {
        const int height = lineHeight(index);
        placed.push_back({index, top, height});
        top += height;
    }
    return placed;
}

LastPage FindLastPage(std::size_t lineCount, LogPane pane, const LineHeightFunction& lineHeight) {
    LastPage page;
    int room = pane.Height - pane.TopMargin;
    for (std::size_t index = lineCount; index-- > 0;) {
        // With the same numbers the room goes 66, 36, 6, -24, so the page holds three lines.
        room -= lineHeight(index);
        // A line taller than the whole pane still makes a page of its own.
        if (room < 0 && page.LineCount > 0) break;
        page.FirstLine = index;
        ++page.LineCount;
        if (room <= 0) break;
    }
    return page;
}

std::size_t LineAtHeight(const std::vector<PlacedLine>& placed, int y) {
    // Relies on `placed` running from top to bottom; a `y` above the first line gives that line.
    for (const PlacedLine& line : placed)
        if (y < line.Top + line.Height) return line.Index;
    return placed.empty() ? 0 : placed.back().Index;
}

}  // namespace scrivolt
