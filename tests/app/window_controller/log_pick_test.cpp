// The pick both log panes share: how presses, drags and keys move it, what it
// copies and opens, and how it keeps its lines while old ones are dropped.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/window_controller/log_lines.h"
#include "app/window_controller/log_pick.h"

namespace scrivolt {
namespace {

// A pick keeps its lines while older ones go; what was dropped is no longer picked.
TEST(LogPick, SelectionFollowsTheDrop) {
    struct Case {
        const char* Name;
        std::string Before;  // the log, limit 4
        LineSelection Picked;
        std::string Appended;
        std::string Expected;  // the picked lines after, joined with '|'; empty when the pick ended
    };
    const Case cases[] = {
        {"nothing dropped: the pick stays", "l0\nl1\nl2", {2, 1, true}, "l3", "l1|l2"},
        {"first drop: the notice comes in front", "l0\nl1\nl2\nl3", {3, 2, true}, "l4", "l2|l3"},
        {"later drop: lines move by the dropped count", "l0\nl1\nl2\nl3\nl4", {3, 4, true}, "l5", "l3|l4"},
        {"the pick's older end dropped", "l0\nl1\nl2\nl3", {0, 2, true}, "l4\nl5", "l2"},
        {"caret above the anchor, its end dropped", "l0\nl1\nl2\nl3", {3, 0, true}, "l4\nl5", "l2|l3"},
        {"the whole pick dropped", "l0\nl1\nl2\nl3", {0, 1, true}, "l4\nl5", ""},
        {"the notice picked with the lines", "l0\nl1\nl2\nl3\nl4", {0, 4, true}, "l5", "l2|l3|l4"},
    };
    for (const Case& c : cases) {
        LogLines log(4);
        log.Append(c.Before);
        LineSelection picked = c.Picked;
        // What Append returns tells Follow how the lines moved, so it has to be applied for that
        // very append, before the pick is used again.
        picked.Follow(log.Append(c.Appended));
        // First and Last are read only while the pick is active; an ended pick names no lines.
        EXPECT_EQ(picked.Active ? log.Join(picked.First(), picked.Last(), "|") : "", c.Expected) << c.Name;
        // The caret stays at the pick's end it was at.
        if (picked.Active) {
            // The side matters for the next shift+press or shift+arrow, which moves the caret and
            // leaves the anchor.
            EXPECT_EQ(picked.Caret, c.Picked.Caret < c.Picked.Anchor ? picked.First() : picked.Last()) << c.Name;
        }
    }
}

TEST(LineSelection, RunsEitherWay) {
    // The fields are anchor, caret and active, so this pick was begun at 7 and stretched up to 3.
    const LineSelection up{7, 3, true};
    EXPECT_EQ(up.First(), 3u);
    EXPECT_EQ(up.Last(), 7u);
    EXPECT_TRUE(up.Contains(3));
    EXPECT_TRUE(up.Contains(7));
    EXPECT_FALSE(up.Contains(8));
    EXPECT_FALSE((LineSelection{0, 9, false}).Contains(4));
}

using Step = std::function<PickStep(LogPick&)>;

// A log of 20 lines; lines 5 to 8 in sight, a page of 4.
constexpr LogSight Sight{20, 5, 4};
constexpr LogKeyModifiers None{};
constexpr LogKeyModifiers Shift{.Shift = true};
constexpr LogKeyModifiers Control{.Control = true};

// Makes a step to be run later on the pick of its case. It captures by copy, because the arguments
// are gone by the time Check calls it.
Step Press(std::size_t line, bool shift = false) {
    return [=](LogPick& pick) { return pick.Press(line, shift, Sight.LineCount); };
}
// The sight can be replaced for a single key, for an empty log or a page of no lines.
Step Key(LogKey key, LogKeyModifiers modifiers = None, LogSight sight = Sight) {
    return [=](LogPick& pick) { return pick.Key(key, modifiers, sight); };
}

struct Case {
    const char* Name;
    std::vector<Step> Steps;
    LineSelection Expected;  // the pick after the steps
    // Answers of earlier steps are not checked, as each step overwrites the one before.
    PickStep Last;           // what the last step said
};

// Runs the steps in order on a fresh pick, then compares the pick and the last answer field by
// field, so that a failure tells which part differs.
void Check(const Case& c) {
    LogPick pick;
    PickStep last;
    for (const Step& step : c.Steps) last = step(pick);
    const LineSelection& picked = pick.Selection();
    EXPECT_EQ(picked.Active, c.Expected.Active) << c.Name;
    // The ends are compared only when both picks are active; if just one is, the check above has
    // already failed.
    if (picked.Active && c.Expected.Active) {
        EXPECT_EQ(picked.Anchor, c.Expected.Anchor) << c.Name;
        EXPECT_EQ(picked.Caret, c.Expected.Caret) << c.Name;
    }
    EXPECT_EQ(last.Taken, c.Last.Taken) << c.Name;
    EXPECT_EQ(last.Redraw, c.Last.Redraw) << c.Name;
    EXPECT_EQ(last.ScrollTo, c.Last.ScrollTo) << c.Name;
    EXPECT_EQ(last.Activated, c.Last.Activated) << c.Name;
    EXPECT_EQ(last.Copy, c.Last.Copy) << c.Name;
}

// The steps a case expects, by what they say.
PickStep Taken() {
    PickStep step;
    step.Taken = true;
    return step;
}
// The answer of a step that changed the pick and needs no scrolling. The helpers below start from
// a copy of it.
const PickStep Drawn = [] {
    PickStep step = Taken();
    step.Redraw = true;
    return step;
}();
// The top is the line that should become the first in sight, not the line picked.
PickStep DrawnAndScrolled(std::size_t top) {
    PickStep step = Drawn;
    step.ScrollTo = top;
    return step;
}
// Enter opens a line without changing the pick, so it asks for no redraw; a double click also
// moves the pick and does.
PickStep Opened(std::size_t line, bool redraw = false) {
    PickStep step = redraw ? Drawn : Taken();
    step.Activated = line;
    return step;
}
const PickStep CopyAsked = [] {
    PickStep step = Taken();
    step.Copy = true;
    return step;
}();

TEST(LogPick, MouseSteps) {
    const Case cases[] = {
        {"press picks one line", {Press(4)}, {4, 4, true}, Drawn},
        {"shift+press stretches the pick", {Press(4), Press(9, true)}, {4, 9, true}, Drawn},
        {"shift+press without a pick starts one", {Press(9, true)}, {9, 9, true}, Drawn},
        {"a plain press starts again", {Press(4), Press(9, true), Press(2)}, {2, 2, true}, Drawn},
        {"drag moves the caret", {Press(4), [](LogPick& p) { return p.Drag(1); }}, {4, 1, true}, Drawn},
        {"drag without a pick does nothing", {[](LogPick& p) { return p.Drag(1); }}, {}, {}},
        {"double click picks its line alone and opens it",
         {Press(2), Press(8, true), [](LogPick& p) { return p.DoubleClick(6, Sight.LineCount); }},
         {6, 6, true},
         Opened(6, true)},
        {"press in an empty log is not the pane's", {[](LogPick& p) { return p.Press(0, false, 0); }}, {}, {}},
        {"double click in an empty log", {[](LogPick& p) { return p.DoubleClick(0, 0); }}, {}, {}},
        {"select all", {Press(4), [](LogPick& p) { return p.SelectAll(Sight.LineCount); }}, {0, 19, true}, Drawn},
        {"select all in an empty log", {[](LogPick& p) { return p.SelectAll(0); }}, {}, Taken()},
    };
    for (const Case& c : cases) Check(c);
}

TEST(LogPick, KeySteps) {
    const Case cases[] = {
        {"down without a pick starts below the top line in sight", {Key(LogKey::Down)}, {6, 6, true}, Drawn},
        {"up without a pick scrolls to the line above", {Key(LogKey::Up)}, {4, 4, true}, DrawnAndScrolled(4)},
        {"down past the page scrolls it on", {Press(8), Key(LogKey::Down)}, {9, 9, true}, DrawnAndScrolled(6)},
        {"shift+down stretches the pick", {Press(3), Press(8, true), Key(LogKey::Down, Shift)}, {3, 9, true},
         DrawnAndScrolled(6)},
        {"shift+down without a pick starts one", {Key(LogKey::Down, Shift)}, {6, 6, true}, Drawn},
        {"control does not change a move", {Press(7), Key(LogKey::Up, Control)}, {6, 6, true}, Drawn},
        {"page down moves by a page", {Press(10), Key(LogKey::PageDown)}, {14, 14, true}, DrawnAndScrolled(11)},
        {"page up stops at the first line", {Press(2), Key(LogKey::PageUp)}, {0, 0, true}, DrawnAndScrolled(0)},
        {"shift+home picks up to the first line", {Press(7), Key(LogKey::Home, Shift)}, {7, 0, true},
         DrawnAndScrolled(0)},
        {"end goes to the last line", {Press(7), Key(LogKey::End)}, {19, 19, true}, DrawnAndScrolled(16)},
        {"a page of no lines moves by one", {Press(7), Key(LogKey::PageDown, None, {20, 5, 0})}, {8, 8, true},
         DrawnAndScrolled(8)},
        {"moves in an empty log are the pane's and pick nothing", {Key(LogKey::Down, None, {0, 0, 4})}, {},
         Taken()},
        {"enter opens the caret's line", {Press(3), Press(7, true), Key(LogKey::Enter)}, {3, 7, true},
         Opened(7)},
        {"enter without a pick", {Key(LogKey::Enter)}, {}, Taken()},
        {"ctrl+a picks every line", {Key(LogKey::A, Control)}, {0, 19, true}, Drawn},
        {"ctrl+shift+a too", {Key(LogKey::A, {.Shift = true, .Control = true})}, {0, 19, true}, Drawn},
        {"a alone is not the pane's", {Press(3), Key(LogKey::A)}, {3, 3, true}, {}},
        {"ctrl+c copies the pick", {Press(3), Key(LogKey::C, Control)}, {3, 3, true}, CopyAsked},
        {"ctrl+c without a pick copies nothing", {Key(LogKey::C, Control)}, {}, Taken()},
        {"ctrl+shift+c copies", {Press(3), Key(LogKey::C, {.Shift = true, .Control = true})}, {3, 3, true},
         CopyAsked},
        {"ctrl+alt+c is AltGr's, not a copy", {Press(3), Key(LogKey::C, {.Control = true, .Alt = true})}, {3, 3, true},
         {}},
        {"c alone is not the pane's", {Press(3), Key(LogKey::C)}, {3, 3, true}, {}},
        {"ctrl+insert copies", {Press(3), Key(LogKey::Insert, Control)}, {3, 3, true}, CopyAsked},
        {"the copy key copies", {Press(3), Key(LogKey::CopyKey)}, {3, 3, true}, CopyAsked},
        {"other keys are not the pane's", {Press(3), Key(LogKey::Other, Control)}, {3, 3, true}, {}},
    };
    // Keys that are not taken must leave the pick as it was, which the expected picks of those
    // cases also check.
    for (const Case& c : cases) Check(c);
}

// What goes to the clipboard: the picked lines, whichever way the pick runs,
// and no further than the last line.
TEST(LogPick, CopiesThePickedLines) {
    LogLines log;
    // Four lines, the third of them empty: a, b, nothing, d.
    log.Append("a\nb\n\nd");
    struct CopyCase {
        const char* Name;
        std::vector<Step> Steps;
        std::optional<std::string> Expected;
    };
    // Passes this log's count of 4, where the shared Press would pass the 20 of Sight.
    const auto press = [](std::size_t line, bool shift = false) {
        return [=](LogPick& pick) { return pick.Press(line, shift, 4); };
    };
    // No value means there is nothing to copy, while an empty string is the text of a picked empty
    // line. In the last case the pick runs from 2 to 9 but the log ends at 3, so the empty line
    // and d are joined as "|d".
    const CopyCase cases[] = {
        {"nothing picked", {}, std::nullopt},
        {"downwards", {press(0), press(1, true)}, "a|b"},
        {"upwards", {press(3), press(1, true)}, "b||d"},
        {"one empty line is copied as empty", {press(2)}, ""},
        {"a caret past the last line copies up to it", {press(2), [](LogPick& p) { return p.Drag(9); }}, "|d"},
    };
    for (const CopyCase& c : cases) {
        LogPick pick;
        for (const Step& step : c.Steps) step(pick);
        EXPECT_EQ(pick.Copied(log, "|"), c.Expected) << c.Name;
        // CanCopy must agree with Copied, also for the empty line, whose copy is empty but
        // present.
        EXPECT_EQ(pick.CanCopy(log.Count()), c.Expected.has_value()) << c.Name;
    }
    LogPick pick;
    pick.Press(0, false, 4);
    // The pick is active, but the log it is asked to copy from has no lines, so cutting it to the
    // last line leaves nothing.
    EXPECT_EQ(pick.Copied(LogLines(), "|"), std::nullopt);
}

}  // namespace
}  // namespace scrivolt
