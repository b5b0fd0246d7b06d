#pragma once
// The log's text as the window keeps it: the lines' UTF-8 bytes in large
// chunks that never move, and where each line lies. Appending a block of lines
// copies its bytes once and scans it for line ends; the views draw only the
// lines in sight, so a log of a million lines costs its bytes and a few words
// per line, and no layout.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scrivolt {

class LogLines {
public:
    // Adds the lines of `lines`, separated by LF, after the last line.
    void Append(std::string_view lines);

    std::size_t Count() const { return places_.size(); }
    bool Empty() const { return places_.empty(); }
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
    };
    struct Place {
        const char* Start;
        std::size_t Length;
    };
    // Room for `length` more bytes in the last chunk, opening a new one if needed.
    Chunk& ChunkWithRoom(std::size_t length);

    std::vector<Chunk> chunks_;
    std::deque<Place> places_;  // grows without moving what it holds
};

// A range of whole lines picked with the mouse or the keyboard: from the line
// where the pick began (the anchor) to the one it reached (the caret).
struct LineSelection {
    std::size_t Anchor = 0;
    std::size_t Caret = 0;
    bool Active = false;

    std::size_t First() const { return Anchor < Caret ? Anchor : Caret; }
    std::size_t Last() const { return Anchor < Caret ? Caret : Anchor; }
    bool Contains(std::size_t line) const { return Active && line >= First() && line <= Last(); }
};

}  // namespace scrivolt
