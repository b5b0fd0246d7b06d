/*
 * Splits appended text at each LF, copies every line's bytes into a chunk and records where they
 * start and how long they are. Reading goes through those records, so a line costs no search and
 * no copy until lines are joined.
 */
#include "app/window_controller/log_lines.h"

#include <algorithm>
#include <cstring>

namespace scrivolt {

namespace {
// Large enough that a chunk is rarely opened, small enough that an almost
// empty log costs little.
constexpr std::size_t ChunkSize = 1024 * 1024;
}  // namespace

LogLines::Chunk& LogLines::ChunkWithRoom(std::size_t length) {
    if (chunks_.empty() || chunks_.back().Capacity - chunks_.back().Size < length) {
        // A line longer than the usual chunk gets one of exactly its size, so a line is never
        // split. Growing `chunks_` moves only the owning pointers, and the recorded starts stay
        // valid.
        const std::size_t capacity = std::max(ChunkSize, length);
        // Not value-initialised: only the bytes written are ever touched.
        chunks_.push_back({std::unique_ptr<char[]>(new char[capacity]), 0, capacity});
    }
    return chunks_.back();
}

void LogLines::Append(std::string_view lines) {
    std::size_t at = 0;
    while (true) {
        const void* end = std::memchr(lines.data() + at, '\n', lines.size() - at);
        const std::size_t stop = end ? static_cast<std::size_t>(static_cast<const char*>(end) - lines.data()) : lines.size();
        const std::size_t length = stop - at;
        Chunk& chunk = ChunkWithRoom(length);
        char* start = chunk.Bytes.get() + chunk.Size;
        if (length != 0) std::memcpy(start, lines.data() + at, length);
        chunk.Size += length;
        places_.push_back({start, length});
        // The piece after the last LF is a line even when empty: "a\nb" adds two lines, "a\n" adds
        // "a" and an empty one, and "" adds one empty line.
        if (!end) break;
        at = stop + 1;
    }
}

std::string_view LogLines::Line(std::size_t index) const {
    const Place& place = places_[index];
    return {place.Start, place.Length};
}

std::string LogLines::Join(std::size_t first, std::size_t last, std::string_view lineEnd) const {
    std::string text;
    // `last` must be below Count(), as Line does not check its index.
    for (std::size_t line = first; line <= last; ++line) {
        if (line != first) text += lineEnd;
        text += Line(line);
    }
    return text;
}

std::string LogLines::Text(std::string_view lineEnd) const {
    // Without the test for an empty log, Count() - 1 would wrap round to a huge index.
    return Empty() ? std::string() : Join(0, Count() - 1, lineEnd);
}

}  // namespace scrivolt
