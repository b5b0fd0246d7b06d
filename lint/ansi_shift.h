#pragma once
// The ANSI shift over a decompiled script. It changes single-byte characters
// one for one and nothing else (format::WithAnsiShift), so an original is
// decompiled once, without it, and its text under either setting follows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scrivolt::lint {

// A bit for each byte of a text, set where the shift moved a letter.
using ShiftedPlaces = std::vector<std::uint64_t>;

// Shifts `text`, decompiled without the shift, in place, and marks in
// `moved` the bytes it moved.
void ApplyAnsiShift(std::string& text, ShiftedPlaces& moved);

// `shifted` reads as `plain`, decompiled without the shift, reads with it:
// the test of an untouched script, without shifting the original first.
bool ReadsAsShifted(std::string_view shifted, std::string_view plain);

// The shift moved the byte at `at`.
inline bool IsMoved(const ShiftedPlaces& moved, std::size_t at) { return (moved[at / 64] >> (at % 64)) & 1; }

// The shift moved a byte in [from, to).
bool AnyMoved(const ShiftedPlaces& moved, std::size_t from, std::size_t to);

}  // namespace scrivolt::lint
