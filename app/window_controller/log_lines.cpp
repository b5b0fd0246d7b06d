#include "app/window_controller/log_lines.h"

#include <algorithm>
#include <cstring>

namespace scrivolt {

namespace {
// Large enough that a chunk is rarely opened, small enough that an almost
// empty log costs little and dropping a chunk gives back memory soon.
constexpr std::size_t ChunkSize = 1024 * 1024;
}  // namespace

LogLines::LogLines(std::size_t lineLimit) : lineLimit_(std::max<std::size_t>(1, lineLimit)) {}

LogLines::Chunk& LogLines::ChunkWithRoom(std::size_t length) {
    if (chunks_.empty() || chunks_.back().Capacity - chunks_.back().Size < length) {
        const std::size_t capacity = std::max(ChunkSize, length);
        // Not value-initialised: only the bytes written are ever touched.
        chunks_.push_back({std::unique_ptr<char[]>(new char[capacity]), 0, capacity, 0});
    }
    return chunks_.back();
}

LineShift LogLines::Append(std::string_view lines) {
    const bool noticeBefore = dropped_ != 0;
    std::size_t at = 0;
    while (true) {
        const void* end = std::memchr(lines.data() + at, '\n', lines.size() - at);
        const std::size_t stop = end ? static_cast<std::size_t>(static_cast<const char*>(end) - lines.data()) : lines.size();
        const std::size_t length = stop - at;
        Chunk& chunk = ChunkWithRoom(length);
        char* start = chunk.Bytes.get() + chunk.Size;
        if (length != 0) std::memcpy(start, lines.data() + at, length);
        chunk.Size += length;
        ++chunk.Lines;
        places_.push_back({start, length});
        if (!end) break;
        at = stop + 1;
    }
    const std::size_t dropped = DropBeyondLimit();
    if (dropped == 0) return {};
    return {dropped, noticeBefore ? dropped : dropped - 1, 1};
}

std::size_t LogLines::DropBeyondLimit() {
    std::size_t dropped = 0;
    while (places_.size() > lineLimit_) {
        places_.pop_front();
        ++dropped;
        // Lines lie in the chunks in order: the oldest line is in the oldest chunk.
        if (--chunks_.front().Lines == 0) chunks_.pop_front();
    }
    dropped_ += dropped;
    return dropped;
}

std::string_view LogLines::Line(std::size_t index) const {
    if (dropped_ != 0) {
        if (index == 0) return DroppedLinesNotice;
        --index;
    }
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
    return Count() == 0 ? std::string() : Join(0, Count() - 1, lineEnd);
}

}  // namespace scrivolt
