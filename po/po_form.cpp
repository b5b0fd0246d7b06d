#include "po/po_form.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/cp1251.h"
#include "po/po_text.h"

namespace scrivolt::po {

namespace {

// The UTF-8 of each byte from 80 up, as the platform's conversion gives it,
// looked up rather than worked out: a PO file is mostly such letters.
struct UpperHalfUtf8 {
    std::array<std::array<char, 4>, 128> Bytes{};
    std::array<std::uint8_t, 128> Lengths{};
    UpperHalfUtf8() {
        for (std::size_t i = 0; i < 128; ++i) {
            const std::string utf8 = platform::Cp1251ToUtf8(std::string(1, static_cast<char>(0x80 + i)));
            Lengths[i] = static_cast<std::uint8_t>(utf8.size());
            std::copy(utf8.begin(), utf8.end(), Bytes[i].begin());
        }
    }
};

const UpperHalfUtf8& Upper() {
    static const UpperHalfUtf8 upper;
    return upper;
}

// A CR that with the LF after it is one "\n": it writes nothing.
bool JoinedReturn(std::string_view text, std::size_t i) {
    return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
}

// Columns of a script byte between the quotes, a letter from 80 up one, a
// CR as if alone; and whether it is written other than as itself.
constexpr std::array<std::uint8_t, 256> ByteColumns = [] {
    std::array<std::uint8_t, 256> columns{};
    for (std::size_t c = 0; c < 256; ++c) {
        if (c >= 0x80 || (c >= 0x20 && c < 0x7F)) columns[c] = 1;
        else columns[c] = 4;  // "\ooo"
    }
    for (const unsigned char c : {'\\', '"', '\n', '\t', '\r', '\a', '\b', '\f', '\v'}) columns[c] = 2;
    return columns;
}();
constexpr std::array<bool, 256> Rewritten = [] {
    std::array<bool, 256> rewritten{};
    for (std::size_t c = 0; c < 256; ++c) rewritten[c] = c >= 0x80 || c < 0x20 || c == 0x7F || c == '\\' || c == '"';
    return rewritten;
}();

std::size_t ColumnsAt(std::string_view text, std::size_t i) {
    return JoinedReturn(text, i) ? 0 : ByteColumns[static_cast<unsigned char>(text[i])];
}

// What each byte writes: its UTF-8, or nothing for one that needs a look
// at its neighbour or an escape.
struct ByteForm {
    std::array<char, 4> Bytes{};
    std::uint8_t Length = 0;
};

const std::array<ByteForm, 256>& ByteForms() {
    static const std::array<ByteForm, 256> forms = [] {
        std::array<ByteForm, 256> table{};
        const UpperHalfUtf8& upper = Upper();
        for (std::size_t c = 0; c < 256; ++c) {
            if (c >= 0x80) {
                table[c].Bytes = upper.Bytes[c - 0x80];
                table[c].Length = upper.Lengths[c - 0x80];
            } else if (!Rewritten[c]) {
                table[c].Bytes[0] = static_cast<char>(c);
                table[c].Length = 1;
            }
        }
        return table;
    }();
    return forms;
}

// `text` as UTF-8, escaped, between quotes, with its line end, when it
// takes at most `width` columns; otherwise nothing, and false. Counted as it
// is written, since most lines fit: one pass rather than a count and a copy.
bool AppendLineWithin(std::string& out, std::string_view text, std::size_t width) {
    const std::array<ByteForm, 256>& forms = ByteForms();
    const std::size_t most = 3 + 4 * text.size();  // a byte writes at most four
    // A line of the usual length is made on the stack and appended at once:
    // room made in `out` would first be filled with zeros.
    std::array<char, 1024> line;
    std::string room;
    char* const start = most <= line.size() ? line.data() : (room.resize(most), room.data());
    char* at = start;
    *at++ = '"';
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const ByteForm& form = forms[c];
        std::memcpy(at, form.Bytes.data(), 4);
        at += form.Length;
        columns += form.Length != 0 ? 1 : 0;
        if (form.Length == 0 && !JoinedReturn(text, i)) {
            std::string escaped;
            AppendPoEscaped(escaped, text.substr(i, 1));
            std::memcpy(at, escaped.data(), escaped.size());
            at += escaped.size();
            columns += ByteColumns[c];
        }
    }
    if (columns > width) return false;
    *at++ = '"';
    *at++ = '\n';
    out.append(start, static_cast<std::size_t>(at - start));
    return true;
}

void AppendLine(std::string& out, std::string_view text) {
    AppendLineWithin(out, text, static_cast<std::size_t>(-1));
}

// As AppendPoString breaks a piece: after the last space that fits, or the
// next space for a run without one.
void AppendPiece(std::string& out, std::string_view piece, std::size_t width) {
    // Every byte takes a column but the CR of its closing CR LF: a piece
    // longer than that cannot fit and is not tried.
    if (piece.size() <= width + 1 && AppendLineWithin(out, piece, width)) return;
    for (std::size_t start = 0; start < piece.size();) {
        const std::size_t end = WrappedLineEnd(piece, start, width, ColumnsAt);
        AppendLine(out, piece.substr(start, end - start));
        start = end;
    }
}

}  // namespace

void AppendScriptPoString(std::string& out, std::string_view keyword, std::string_view cp1251) {
    const std::size_t newLine = cp1251.find('\n');
    const bool innerNewLine = newLine != std::string_view::npos && newLine + 1 < cp1251.size();
    out += keyword;
    out += ' ';
    if (!innerNewLine && keyword.size() + 3 + cp1251.size() <= PoLineWidth + 1 &&
        AppendLineWithin(out, cp1251, PoLineWidth - keyword.size() - 3))
        return;
    out += "\"\"\n";
    while (!cp1251.empty()) {
        const std::size_t end = cp1251.find('\n');
        const std::size_t length = end == std::string_view::npos ? cp1251.size() : end + 1;
        AppendPiece(out, cp1251.substr(0, length), PoLineWidth - 2);
        cp1251.remove_prefix(length);
    }
}

std::string ToPoText(std::string_view cp1251) {
    const UpperHalfUtf8& upper = Upper();
    std::string text;
    text.resize(cp1251.size() * 3 + 1);  // a letter is copied four bytes at a time
    char* out = text.data();
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp1251[i]);
        if (c < 0x80) {
            // A CR LF is one "\n".
            if (c != '\r' || i + 1 >= cp1251.size() || cp1251[i + 1] != '\n') *out++ = static_cast<char>(c);
            continue;
        }
        const auto& bytes = upper.Bytes[c - 0x80];
        std::memcpy(out, bytes.data(), 4);
        out += upper.Lengths[c - 0x80];
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

PoConversion AppendScriptText(std::string& out, std::string_view utf8) {
    const std::size_t before = out.size();
    out.resize(before + 2 * utf8.size());  // an LF alone becomes two bytes, no character more
    char* at = out.data() + before;
    PoConversion result;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        if (c < 0x80) {
            if (c == '\n' && (i == 0 || utf8[i - 1] != '\r')) *at++ = '\r';
            *at++ = static_cast<char>(c);
            ++i;
        } else if (c == 0xD0 && next >= 0x90 && next <= 0xBF) {  // А to п
            *at++ = static_cast<char>(0xC0 + (next - 0x90));
            i += 2;
        } else if (c == 0xD1 && next >= 0x80 && next <= 0x8F) {  // р to я
            *at++ = static_cast<char>(0xF0 + (next - 0x80));
            i += 2;
        } else {
            std::size_t end = i;
            if (!platform::NextUtf8(utf8, end)) {
                result.IllFormed = i;
                break;
            }
            const platform::Utf8ToCp1251Result character = platform::Utf8ToCp1251(utf8.substr(i, end - i));
            if (character.Unmapped != std::string_view::npos || character.Text.size() != 1) {
                result.Unmapped = i;
                break;
            }
            *at++ = character.Text[0];
            i = end;
        }
    }
    out.resize(result.Converted() ? static_cast<std::size_t>(at - out.data()) : before);
    return result;
}

bool SameAsPoText(std::string_view cp1251, std::string_view utf8) {
    const UpperHalfUtf8& upper = Upper();
    std::size_t at = 0;
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp1251[i]);
        if (c < 0x80) {
            if (JoinedReturn(cp1251, i)) continue;
            if (at >= utf8.size() || utf8[at] != static_cast<char>(c)) return false;
            ++at;
            continue;
        }
        // Two or three bytes, compared in place: most of a text is such letters.
        const std::size_t length = upper.Lengths[c - 0x80];
        const auto& bytes = upper.Bytes[c - 0x80];
        if (at + length > utf8.size() || utf8[at] != bytes[0] || utf8[at + 1] != bytes[1] ||
            (length == 3 && utf8[at + 2] != bytes[2]))
            return false;
        at += length;
    }
    return at == utf8.size();
}

}  // namespace scrivolt::po
