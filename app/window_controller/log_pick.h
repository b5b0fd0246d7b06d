#pragma once
// Which of the log's lines the user has picked, and how each press, drag and
// key moves the pick: the rules both windows share. The views turn their
// toolkit's events into these steps, then redraw, scroll and copy as a step
// tells them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/window_controller/log_lines.h"

namespace scrivolt {

// A range of whole lines picked with the mouse or the keyboard: from the line
// where the pick began (the anchor) to the one it reached (the caret).
struct LineSelection {
    std::size_t Anchor = 0;
    std::size_t Caret = 0;
    bool Active = false;

    std::size_t First() const { return Anchor < Caret ? Anchor : Caret; }
    std::size_t Last() const { return Anchor < Caret ? Caret : Anchor; }
    bool Contains(std::size_t line) const { return Active && line >= First() && line <= Last(); }
    // Keeps the same lines picked after an append moved them; the part that
    // was dropped is no longer picked, and a pick wholly dropped ends.
    void Follow(const LineShift& shift);
};

// The keys the pane answers; the views map their toolkit's codes to these.
enum class LogKey { Up, Down, PageUp, PageDown, Home, End, Enter, A, C, Insert, CopyKey, Other };

struct LogKeyModifiers {
    bool Shift = false;
    bool Control = false;
    bool Alt = false;
};

// What the pane shows when a key comes: the caret moves by its page and is
// kept in its sight.
struct LogSight {
    std::size_t LineCount = 0;
    std::size_t FirstVisible = 0;  // the line drawn at the top
    std::size_t PageLines = 1;     // the lines a page holds whole
};

// What a step changed, for the view to act on.
struct PickStep {
    bool Taken = false;                     // the event was the pane's; a view passes on the others
    bool Redraw = false;                    // the picked lines or the caret changed
    std::optional<std::size_t> ScrollTo;    // the top line that brings the caret into sight
    std::optional<std::size_t> Activated;   // the line to open
    bool Copy = false;                      // the picked lines go to the clipboard
};

class LogPick {
public:
    const LineSelection& Selection() const { return selection_; }
    bool Contains(std::size_t line) const { return selection_.Contains(line); }
    // Whether a caret is set, and on `line`.
    bool CaretOn(std::size_t line) const { return selection_.Active && selection_.Caret == line; }

    // The main button pressed on `line`: a new pick there, or with Shift the
    // current pick stretched to it.
    PickStep Press(std::size_t line, bool shift, std::size_t lineCount);
    // The button held down and moved onto `line`.
    PickStep Drag(std::size_t line);
    // A double click on `line` picks it alone and opens it.
    PickStep DoubleClick(std::size_t line, std::size_t lineCount);
    PickStep Key(LogKey key, LogKeyModifiers modifiers, const LogSight& sight);
    PickStep SelectAll(std::size_t lineCount);
    // After an append: the same lines stay picked as far as they are held.
    void Follow(const LineShift& shift) { selection_.Follow(shift); }

    bool CanCopy(std::size_t lineCount) const { return selection_.Active && lineCount != 0; }
    // The picked lines joined by `lineEnd`, as they go to the clipboard;
    // nothing when no line is picked.
    std::optional<std::string> Copied(const LogLines& lines, std::string_view lineEnd) const;

private:
    PickStep MoveCaret(std::ptrdiff_t by, bool extend, const LogSight& sight);

    LineSelection selection_;
};

}  // namespace scrivolt
