#include "compiler/writing_bytes.h"

#include "format/byte_lanes.h"

namespace scrivolt {

namespace {

using format::LoadBytes16;
using format::StoreBytes16;

// Runs are mostly short, between two tags: a run of sixteen or more is done
// in whole blocks, the last one overlapping the one before rather than
// leaving a tail to do one by one.
template <bool BinMode, bool AnsiShift>
void WriteRun(const char* from, std::size_t count, std::uint8_t* to) {
    if (count < 16) {
        for (std::size_t i = 0; i < count; ++i) to[i] = WritingByte(static_cast<std::uint8_t>(from[i]), BinMode, AnsiShift);
        return;
    }
    const auto block = [&](std::size_t at) {
        StoreBytes16(to + at, WritingBytes16(LoadBytes16(from + at), BinMode, AnsiShift));
    };
    for (std::size_t at = 0; at + 16 <= count; at += 16) block(at);
    block(count - 16);  // the same bytes again where it overlaps
}

}  // namespace

void WritePlainRun(const char* from, std::size_t count, std::uint8_t* to, bool binMode, bool ansiShift) {
    if (binMode) {
        if (ansiShift) WriteRun<true, true>(from, count, to);
        else WriteRun<true, false>(from, count, to);
    } else {
        if (ansiShift) WriteRun<false, true>(from, count, to);
        else WriteRun<false, false>(from, count, to);
    }
}

}  // namespace scrivolt
