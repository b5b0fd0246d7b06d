#pragma once
// The PO file as gettext's tools write and read it: strings in C escapes,
// wrapped at 79 columns and after each "\n"; entries with an optional
// context, flags and comments. Text is UTF-8 throughout.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scrivolt::po {

// Appends `keyword "value"` as gettext writes it: on one line when it fits in
// 79 columns and holds no "\n" but at its end, else `keyword ""` and one
// line per piece, each piece ending after a "\n" or at a space that keeps
// the line within 79 columns.
void AppendPoString(std::string& out, std::string_view keyword, std::string_view value);

// gettext's line width, quotes and keyword included.
inline constexpr std::size_t PoLineWidth = 79;

// Columns a byte of UTF-8 takes between the quotes: none for a continuation
// byte, the escape's for a byte written escaped ("\n", "\001").
std::size_t PoColumnsOf(unsigned char c);
// `text` with its quotes, backslashes and control bytes escaped.
void AppendPoEscaped(std::string& out, std::string_view text);

// Where the line of `piece` that begins at `start` ends when lines keep to
// `width` columns: after the last space that fits, or, for a run with no
// space, after the next space. `columnsAt(piece, i)` is the columns byte i
// takes, so that one rule serves UTF-8 and the script's own bytes alike.
template <typename ColumnsAt>
std::size_t WrappedLineEnd(std::string_view piece, std::size_t start, std::size_t width, ColumnsAt columnsAt) {
    std::size_t columns = 0;
    std::size_t afterSpace = 0;  // 0 for no space yet
    std::size_t end = start;
    for (; end < piece.size(); ++end) {
        const std::size_t w = columnsAt(piece, end);
        if (columns + w > width && end > start) break;
        columns += w;
        if (piece[end] == ' ') afterSpace = end + 1;
    }
    if (end == piece.size()) return end;
    if (afterSpace != 0) return afterSpace;
    const std::size_t space = piece.find(' ', end);
    return space == std::string_view::npos ? piece.size() : space + 1;
}

// The text between the quotes of a PO string line, escapes resolved; none
// for an escape that gettext does not know.
std::optional<std::string> UnescapePo(std::string_view quoted);

struct PoEntry {
    std::size_t Line = 0;  // of its first keyword (msgctxt, else msgid), from 1
    std::optional<std::string> Context;
    std::string Id;           // read only for an entry with a translation
    std::string Translation;  // msgstr, or msgstr[0] of a plural entry
    bool Fuzzy = false;
};

// What a PO file holds, its header and obsolete ("#~") entries left out.
struct PoCatalog {
    std::vector<PoEntry> Entries;
};

// A PO file that cannot be read as one: the line, from 1, and what is wrong (Russian).
class PoSyntaxError : public std::runtime_error {
public:
    PoSyntaxError(std::size_t line, const std::string& text) : std::runtime_error(text), line_(line) {}
    std::size_t Line() const noexcept { return line_; }

private:
    std::size_t line_;
};

// Reads a PO file as any PO tool may write it: LF or CR LF, a UTF-8 BOM,
// entries in any order, strings wrapped anywhere, comments, flags,
// previous-msgid ("#|") and obsolete lines. Raises PoSyntaxError.
PoCatalog ReadPo(std::string_view text);
// Reads the file as ReadPo does, but keeps nothing: whether an entry holds a
// translation (a msgstr that is not empty), fuzzy or not.
bool CheckPo(std::string_view text);

}  // namespace scrivolt::po
