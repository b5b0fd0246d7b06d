#pragma once
// The line-start rule: a message part (from the message's start, or after an
// end tag) keeps no text up to and with its first line break, a CR and then
// an LF. The encoder applies it and the lost-text check predicts it, with
// this one step so that the two cannot disagree.
#include <cstdint>

namespace scrivolt {

enum class LinePlace : std::uint8_t {
    Start,    // no CR read yet: text is dropped
    AfterCr,  // a CR read, its LF not yet: text is dropped
    Writing,  // past the first line break: text is written
};

struct LineStep {
    LinePlace Next;
    bool Written;  // the character is part of the message's text
};

// The place after `c`, and whether `c` is written. Characters between the CR
// and the LF are dropped as well, and the LF itself.
constexpr LineStep StepLineStart(LinePlace place, std::uint8_t c) {
    if (place == LinePlace::Writing) return {LinePlace::Writing, true};
    if (c == '\r' && place == LinePlace::Start) return {LinePlace::AfterCr, false};
    if (c == '\n' && place == LinePlace::AfterCr) return {LinePlace::Writing, false};
    return {place, false};
}

}  // namespace scrivolt
