/*
 * Turns presses, drags and keys into changes of one selection, and returns a PickStep that tells
 * the view what to do. Keys that move the caret all go through MoveCaret, which also works out the
 * scrolling. The selection holds line indexes, so Follow has to take each append's shift before
 * they are used again.
 */
#include "app/window_controller/log_pick.h"

#include <algorithm>

namespace scrivolt {

namespace {
PickStep Taken() {
    PickStep step;
    step.Taken = true;
    return step;
}
PickStep Redrawn() {
    PickStep step = Taken();
    step.Redraw = true;
    return step;
}
}  // namespace

void LineSelection::Follow(const LineShift& shift) {
    if (!Active || shift.Dropped == 0) return;
    if (shift.Gone(Last())) {
        *this = {};
        return;
    }
    Anchor = shift.Moved(Anchor);
    Caret = shift.Moved(Caret);
}

PickStep LogPick::Press(std::size_t line, bool shift, std::size_t lineCount) {
    if (lineCount == 0) return {};
    const bool extend = shift && selection_.Active;
    // The anchor stays put under Shift, so a later press can stretch the pick to its other side.
    selection_ = {extend ? selection_.Anchor : line, line, true};
    return Redrawn();
}

PickStep LogPick::Drag(std::size_t line) {
    // No pick is left to stretch if an append dropped all of it during the drag.
    if (!selection_.Active) return {};
    selection_.Caret = line;
    return Redrawn();
}

PickStep LogPick::DoubleClick(std::size_t line, std::size_t lineCount) {
    if (lineCount == 0) return {};
    selection_ = {line, line, true};
    PickStep step = Redrawn();
    step.Activated = line;
    return step;
}

PickStep LogPick::SelectAll(std::size_t lineCount) {
    // Taken even with nothing to pick, so that the view does not pass the key on.
    if (lineCount == 0) return Taken();
    selection_ = {0, lineCount - 1, true};
    return Redrawn();
}

PickStep LogPick::Key(LogKey key, LogKeyModifiers modifiers, const LogSight& sight) {
    // Shift may come with the shortcuts, as a terminal's copy is Ctrl+Shift+C;
    // Alt may not, since Ctrl+Alt is AltGr on many layouts.
    const bool shortcut = modifiers.Control && !modifiers.Alt;
    // Signed so that it can be negated, and at least 1 so that the page keys move in a pane too
    // low for one line.
    const auto page = static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, sight.PageLines));
    const auto all = static_cast<std::ptrdiff_t>(sight.LineCount);
    switch (key) {
    case LogKey::Up: return MoveCaret(-1, modifiers.Shift, sight);
    case LogKey::Down: return MoveCaret(1, modifiers.Shift, sight);
    case LogKey::PageUp: return MoveCaret(-page, modifiers.Shift, sight);
    case LogKey::PageDown: return MoveCaret(page, modifiers.Shift, sight);
    // Moving by the whole line count overshoots on purpose; MoveCaret stops at the first or last
    // line.
    case LogKey::Home: return MoveCaret(-all, modifiers.Shift, sight);
    case LogKey::End: return MoveCaret(all, modifiers.Shift, sight);
    case LogKey::Enter: {
        PickStep step = Taken();
        if (selection_.Active && selection_.Caret < sight.LineCount) step.Activated = selection_.Caret;
        return step;
    }
    case LogKey::C:
    case LogKey::Insert:
        // Without the shortcut these keys are not taken; CopyKey needs no modifier.
        if (!shortcut) return {};
        [[fallthrough]];
    case LogKey::CopyKey: {
        PickStep step = Taken();
        step.Copy = CanCopy(sight.LineCount);
        return step;
    }
    case LogKey::A: return shortcut ? SelectAll(sight.LineCount) : PickStep{};
    case LogKey::Other: return {};
    }
    return {};
}

PickStep LogPick::MoveCaret(std::ptrdiff_t by, bool extend, const LogSight& sight) {
    if (sight.LineCount == 0) return Taken();
    // Without a pick the caret starts from the top line in sight.
    const auto from = static_cast<std::ptrdiff_t>(selection_.Active ? selection_.Caret : sight.FirstVisible);
    // The empty log was ruled out above, as LineCount - 1 would wrap.
    const auto caret = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(from + by, 0, static_cast<std::ptrdiff_t>(sight.LineCount - 1)));
    selection_ = {extend && selection_.Active ? selection_.Anchor : caret, caret, true};
    PickStep step = Redrawn();
    const std::size_t page = std::max<std::size_t>(1, sight.PageLines);
    if (caret < sight.FirstVisible) step.ScrollTo = caret;
    else if (caret >= sight.FirstVisible + page) step.ScrollTo = caret - page + 1;
    return step;
}

std::optional<std::string> LogPick::Copied(const LogLines& lines, std::string_view lineEnd) const {
    if (!CanCopy(lines.Count())) return std::nullopt;
    // Join includes its last line, hence Count() - 1.
    return lines.Join(selection_.First(), std::min(selection_.Last(), lines.Count() - 1), lineEnd);
}

}  // namespace scrivolt
