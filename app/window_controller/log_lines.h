#pragma once
// The log's text as the window keeps it: the lines' UTF-8 bytes in large
// chunks that never move, and where each line lies. Appending a block of lines
// copies its bytes once and scans it for line ends; the views draw only the
// lines in sight, so a log of a million lines costs its bytes and a few words
// per line, and no layout. The window holds only the newest lines (every line
// is in the log file as well): older ones are dropped from the front, whole
// chunks are given back, and a notice takes the first line once any are gone.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace scrivolt {

inline constexpr std::size_t LogLineLimit = 100000;
inline constexpr std::string_view DroppedLinesNotice =
    "Старые строки убраны из окна; весь журнал — в файле scrivolt.log.";

// How an append moved the lines held before it. A line that stays moved up
// by `By`; those before `FirstHeld` + `By` were dropped.
struct LineShift {
    std::size_t Dropped = 0;    // lines dropped by the append
    std::size_t By = 0;         // the dropped lines, less the notice put in front of the rest
    std::size_t FirstHeld = 0;  // the first line that is not the notice

    // Where line `index` of before the append is now; a dropped line (the
    // notice included) maps to the first line held.
    std::size_t Moved(std::size_t index) const { return index < FirstHeld + By ? FirstHeld : index - By; }
    bool Gone(std::size_t index) const { return Dropped != 0 && index < FirstHeld + By; }
};

class LogLines {
public:
    // Holds at most `lineLimit` (at least 1) lines besides the notice.
    explicit LogLines(std::size_t lineLimit = LogLineLimit);

    // Adds the lines of `lines`, separated by LF, after the last line, and
    // drops the oldest beyond the limit.
    LineShift Append(std::string_view lines);

    // The notice counts as a line once lines have been dropped.
    std::size_t Count() const { return places_.size() + (dropped_ != 0 ? 1 : 0); }
    bool Empty() const { return places_.empty(); }
    // Every line dropped so far.
    std::size_t DroppedCount() const { return dropped_; }
    // The blocks of memory that hold the lines' bytes.
    std::size_t ChunkCount() const { return chunks_.size(); }
    // Line `index`, without its line end. `index` < Count().
    std::string_view Line(std::size_t index) const;
    // Lines `first` to `last` (both included), each followed by `lineEnd`
    // except the last.
    std::string Join(std::size_t first, std::size_t last, std::string_view lineEnd) const;
    // The whole log, as Join over every line; empty when there are none.
    std::string Text(std::string_view lineEnd) const;

private:
    struct Chunk {
        std::unique_ptr<char[]> Bytes;
        std::size_t Size = 0;
        std::size_t Capacity = 0;
        std::size_t Lines = 0;  // held lines whose bytes lie here
    };
    struct Place {
        const char* Start;
        std::size_t Length;
    };
    // Room for `length` more bytes in the last chunk, opening a new one if needed.
    Chunk& ChunkWithRoom(std::size_t length);
    // Drops the oldest lines until the limit holds; returns how many went.
    std::size_t DropBeyondLimit();

    std::size_t lineLimit_;
    std::size_t dropped_ = 0;
    std::deque<Chunk> chunks_;  // the oldest first; a chunk goes with its last line
    std::deque<Place> places_;  // grows without moving what it holds
};

}  // namespace scrivolt
