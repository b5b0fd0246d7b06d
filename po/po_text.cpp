/*
 * Turns values into PO strings and PO text back into entries. To write, AppendPoString measures a
 * value with PoColumnsOf, picks the one-line or the wrapped form and lets AppendPoEscaped write
 * the bytes. To read, ReadPo and CheckPo hand the text to a Reader, a state machine that takes it
 * line by line and tracks which parts of the current entry it has seen. Strings are checked when
 * met but held as views into the input; Finish closes an entry and resolves the escapes it needs.
 */
#include "po/po_text.h"

#include <cctype>

namespace scrivolt::po {

namespace {

constexpr std::size_t LineWidth = PoLineWidth;

// The escape gettext writes for a byte, or none for a byte written as it is.
std::string_view EscapeOf(unsigned char c) {
    switch (c) {
        case '\\': return "\\\\";
        case '"': return "\\\"";
        case '\n': return "\\n";
        case '\t': return "\\t";
        case '\r': return "\\r";
        case '\a': return "\\a";
        case '\b': return "\\b";
        case '\f': return "\\f";
        case '\v': return "\\v";
        default: return {};
    }
}

}  // namespace

// Must give the width of what AppendPoEscaped writes, or lines wrap in the wrong place; both use
// the same test for bytes written as they are. A two-byte letter counts 1 + 0, a tab 2 for "\t",
// and byte 01 counts 4 for its backslash and three digits.
std::size_t PoColumnsOf(unsigned char c) {
    if ((c & 0xC0) == 0x80) return 0;
    if (c >= 0x20 && c != '\\' && c != '"' && c != 0x7F) return 1;
    return EscapeOf(c).empty() ? 4 : 2;
}

// Plain bytes are copied in runs: a byte to escape flushes the run before it and the next run
// starts just after; the last append takes what is left.
void AppendPoEscaped(std::string& out, std::string_view text) {
    std::size_t run = 0;  // start of the bytes written as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '\\' && c != '"' && c != 0x7F) continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (const std::string_view escape = EscapeOf(c); !escape.empty()) {
            out += escape;
        } else {
            // Three digits even for small values, so that a digit that follows in the text is not
            // read as part of the escape. Byte 7F gives 1, 7 and 7.
            constexpr char Octal[] = "01234567";
            const char octal[] = {'\\', Octal[c >> 6], Octal[(c >> 3) & 7], Octal[c & 7]};
            out.append(octal, sizeof octal);
        }
    }
    out.append(text.data() + run, text.size() - run);
}

namespace {

void AppendLine(std::string& out, std::string_view text) {
    out += '"';
    AppendPoEscaped(out, text);
    out += "\"\n";
}

// A piece that ends at a "\n" or at the value's end, in lines of at most
// `width` columns broken after the last space that fits; a run with no space
// runs on to the next space.
void AppendPiece(std::string& out, std::string_view piece, std::size_t width) {
    const auto columnsAt = [](std::string_view text, std::size_t i) {
        return PoColumnsOf(static_cast<unsigned char>(text[i]));
    };
    // Each round moves on, as WrappedLineEnd takes at least one byte even when that byte alone is
    // wider than the line.
    for (std::size_t start = 0; start < piece.size();) {
        const std::size_t end = WrappedLineEnd(piece, start, width, columnsAt);
        AppendLine(out, piece.substr(start, end - start));
        start = end;
    }
}

}  // namespace

void AppendPoString(std::string& out, std::string_view keyword, std::string_view value) {
    const std::size_t newLine = value.find('\n');
    // A "\n" as the last byte leaves the value on one line, while "a\nb" is wrapped. The npos test
    // must come first: npos + 1 is 0 and would pass for an inner line end.
    const bool innerNewLine = newLine != std::string_view::npos && newLine + 1 < value.size();
    out += keyword;
    out += ' ';
    // The 3 stands for the space and two quotes, so "msgid" leaves 79 - 5 - 3 = 71 columns. UTF-8
    // spends at most four bytes on a column, so anything over 4 * 79 = 316 bytes cannot fit and is
    // not measured.
    if (!innerNewLine && keyword.size() + 3 + value.size() <= LineWidth * 4) {
        std::size_t columns = 0;
        for (const char c : value) columns += PoColumnsOf(static_cast<unsigned char>(c));
        if (keyword.size() + 3 + columns <= LineWidth) {
            AppendLine(out, value);
            return;
        }
    }
    out += "\"\"\n";
    while (!value.empty()) {
        const std::size_t end = value.find('\n');
        const std::size_t length = end == std::string_view::npos ? value.size() : end + 1;
        // These lines carry no keyword, only the two quotes, which leaves 77 columns for the text.
        AppendPiece(out, value.substr(0, length), LineWidth - 2);
        value.remove_prefix(length);
    }
}

std::optional<std::string> UnescapePo(std::string_view quoted) {
    std::string text;
    text.reserve(quoted.size());
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash with nothing after it escapes nothing, so the whole string is refused.
        if (++i >= quoted.size()) return std::nullopt;
        const char e = quoted[i];
        switch (e) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case 'r': text += '\r'; break;
            case 'a': text += '\a'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'v': text += '\v'; break;
            case '\\': case '"': case '\'': case '?': text += e; break;
            // Takes as many hex digits as follow, not just two: \x4a is 4 * 16 + 10 = 74, but
            // \x4ab comes to 1195, more than a byte, and gives none.
            case 'x': {
                unsigned value = 0;
                std::size_t digits = 0;
                while (i + 1 < quoted.size() && std::isxdigit(static_cast<unsigned char>(quoted[i + 1]))) {
                    const char d = quoted[++i];
                    value = value * 16 + static_cast<unsigned>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
                    ++digits;
                }
                if (digits == 0 || value > 0xFF) return std::nullopt;
                text += static_cast<char>(value);
                break;
            }
            // One to three octal digits, the first already in `e`: \101 is 65, while \400 is 256
            // and gives none.
            default: {
                if (e < '0' || e > '7') return std::nullopt;
                unsigned value = static_cast<unsigned>(e - '0');
                for (int k = 0; k < 2 && i + 1 < quoted.size() && quoted[i + 1] >= '0' && quoted[i + 1] <= '7'; ++k)
                    value = value * 8 + static_cast<unsigned>(quoted[++i] - '0');
                if (value > 0xFF) return std::nullopt;
                text += static_cast<char>(value);
            }
        }
    }
    return text;
}

namespace {

// Dropping a "\r" at the back is what makes CR LF lines read like LF ones.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Which string a keyword line starts.
enum class Field { None, Context, Id, IdPlural, Translation, OtherTranslation };

// Good for one file: Read moves the catalog out and the notes on translations are not reset. An
// entry goes from started_ through haveId_ to haveTranslation_, and Finish clears all three.
class Reader {
public:
    // `keep` false only checks the file, and notes whether it holds a translation.
    explicit Reader(bool keep) : keep_(keep) {}

    bool HoldsTranslation() const { return holdsTranslation_; }

    PoCatalog Read(std::string_view text) {
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        std::size_t lineNumber = 0;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view line = Trimmed(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            ++lineNumber;
            TakeLine(line, lineNumber);
        }
        // The last entry may lack a blank line after it, so it is closed here; if its msgstr is
        // missing, this raises.
        Finish(lineNumber);
        return std::move(catalog_);
    }

private:
    void TakeLine(std::string_view line, std::size_t number) {
        // A blank line closes the entry, so one between msgid and msgstr raises. Several in a row
        // do no harm.
        if (line.empty()) {
            Finish(number);
            return;
        }
        if (line.front() == '#') {
            // Comments come before their entry: one after a whole entry starts the next.
            if (HasTranslation()) Finish(number);
            // Flags before an obsolete entry are its own.
            if (line.starts_with("#~")) fuzzy_ = false;
            if (line.starts_with("#,")) {
                // Flags are split at commas and compared whole, so "#, c-format, fuzzy" counts as
                // fuzzy. The flag then waits for the entry that follows.
                std::string_view flags = line.substr(2);
                while (!flags.empty()) {
                    const std::size_t comma = flags.find(',');
                    if (Trimmed(flags.substr(0, comma)) == "fuzzy") fuzzy_ = true;
                    flags.remove_prefix(comma == std::string_view::npos ? flags.size() : comma + 1);
                }
            }
            return;  // "#~" obsolete, "#|" previous, "#:", "#." and translator comments: not entries
        }
        if (line.front() == '"') {
            // Finish resets the field, so a quoted line after a blank line has no string to
            // continue.
            if (field_ == Field::None) throw PoSyntaxError(number, "строка в кавычках не продолжает ни msgid, ни msgstr");
            TakeStrings(line, number);
            return;
        }
        // The keyword ends at a space or tab; in msgid"a" the whole line becomes the keyword,
        // `rest` is empty and the line is refused.
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view keyword = line.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trimmed(line.substr(space));
        if (rest.empty() || rest.front() != '"')
            throw PoSyntaxError(number, "ожидалась строка в кавычках после «" + std::string(keyword) + "»");
        if (keyword == "msgctxt") {
            // A keyword that opens an entry also closes a complete one before it, so entries need
            // no blank line between them. An entry still open after this already has its msgctxt
            // or msgid.
            if (HasTranslation()) Finish(number);
            if (started_) throw PoSyntaxError(number, "msgctxt стоит не в начале записи");
            Start(number);
            // Set before any string is read, so that even an empty context tells the entry from
            // the header in Finish.
            entry_.Context.emplace();
            field_ = Field::Context;
        } else if (keyword == "msgid") {
            if (HasTranslation()) Finish(number);
            if (haveId_) throw PoSyntaxError(number, "второй msgid в записи без msgstr");
            // After a msgctxt the entry is already started and keeps that line as its own.
            if (!started_) Start(number);
            haveId_ = true;
            field_ = Field::Id;
        } else if (keyword == "msgid_plural") {
            if (!haveId_ || haveTranslation_) throw PoSyntaxError(number, "msgid_plural не после msgid");
            field_ = Field::IdPlural;
        } else if (keyword == "msgstr" || keyword.starts_with("msgstr[")) {
            if (!haveId_) throw PoSyntaxError(number, "msgstr без msgid");
            // Any msgstr form sets haveTranslation_, so msgstr[0] has to precede the others: after
            // msgstr[1] it is refused as a second one.
            const bool first = keyword == "msgstr" || keyword == "msgstr[0]";
            if (first && haveTranslation_) throw PoSyntaxError(number, "второй msgstr в записи");
            haveTranslation_ = true;
            field_ = first ? Field::Translation : Field::OtherTranslation;
        } else {
            throw PoSyntaxError(number, "неизвестное слово «" + std::string(keyword) + "»");
        }
        TakeStrings(rest, number);
    }

    // One or more strings in quotes, apart by spaces, as gettext's lexer
    // takes them: checked now, their escapes resolved when they are needed.
    void TakeStrings(std::string_view line, std::size_t number) {
        while (!line.empty()) {
            if (line.front() != '"') throw PoSyntaxError(number, "ожидалась строка в кавычках");
            const std::size_t close = ClosingQuote(line, number);
            Append(line.substr(1, close - 1));
            line = Trimmed(line.substr(close + 1));
        }
    }

    // Where the string that `line` opens ends; its escapes must be gettext's.
    // Searched a quote and a backslash at a time, as most strings hold a
    // "\n" at most.
    static std::size_t ClosingQuote(std::string_view line, std::size_t number) {
        // Starts past the opening quote. In "a\"b" the first quote found is at 3, but the escape
        // at 2 ends at 4, beyond it, so the search resumes there and finds the real end at 5. In
        // "a\n" the escape ends exactly at the quote, which therefore closes the string.
        std::size_t from = 1;
        for (;;) {
            const std::size_t quote = line.find('"', from);
            if (quote == std::string_view::npos) throw PoSyntaxError(number, "строка не закрыта кавычкой");
            std::size_t escape = line.substr(0, quote).find('\\', from);
            if (escape == std::string_view::npos) return quote;
            // Past each escape before the quote; one may hide the quote itself.
            std::size_t at = escape;
            while (at < quote) {
                at = EscapeEnd(line, at, number);
                const std::size_t next = line.substr(0, quote).find('\\', at);
                if (next == std::string_view::npos) break;
                at = next;
            }
            if (at <= quote) return quote;
            from = at;
        }
    }

    // Past the escape at `at`, which must be one of gettext's.
    static std::size_t EscapeEnd(std::string_view line, std::size_t at, std::size_t number) {
        std::size_t i = at + 1;
        if (i >= line.size()) throw PoSyntaxError(number, "строка не закрыта кавычкой");
        const char e = line[i];
        if (std::string_view("ntrabfv\\\"'?").find(e) != std::string_view::npos) return i + 1;
        std::size_t digits = 0;
        if (e == 'x') {
            while (i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1]))) ++i, ++digits;
        } else if (e >= '0' && e <= '7') {
            digits = 1;
            while (digits < 3 && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '7') ++i, ++digits;
        }
        // No digits means an unknown letter or a \x with nothing after it. UnescapePo then rejects
        // a number too large for a byte, so that resolving later cannot fail.
        if (digits == 0 || !UnescapePo(line.substr(at, i + 1 - at)))
            throw PoSyntaxError(number, "неверная escape-последовательность в строке");
        return i + 1;
    }

    void Append(std::string_view raw) {
        switch (field_) {
            case Field::Context:
                // A check needs only the presence of a context, not its text. The msgid and msgstr
                // pieces are gathered in both modes because Finish tests whether they are empty.
                if (keep_) AppendUnescaped(*entry_.Context, raw);
                break;
            case Field::Id: rawId_.push_back(raw); break;
            case Field::Translation: rawTranslation_.push_back(raw); break;
            default: break;  // plural forms: only the first is a message's text
        }
    }

    // Escapes are checked as they are read: they resolve here.
    static void AppendUnescaped(std::string& out, std::string_view raw) {
        for (;;) {
            const std::size_t escape = raw.find('\\');
            out.append(raw.substr(0, escape));
            if (escape == std::string_view::npos) return;
            raw.remove_prefix(escape);
            // The common escapes here; the rest as UnescapePo reads them.
            std::size_t length = 2;
            // ClosingQuote has already passed each escape stored here, so raw[1] exists,
            // UnescapePo gives a value, and the line number 0 below does not reach a message.
            switch (raw[1]) {
                case 'n': out += '\n'; break;
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                default: {
                    length = EscapeEnd(raw, 0, 0);
                    out += *UnescapePo(raw.substr(0, length));
                }
            }
            raw.remove_prefix(length);
        }
    }

    // Looks past the first piece, as a wrapped string opens with an empty one: msgid "" followed
    // by "a" is not empty.
    static bool Empty(const std::vector<std::string_view>& raw) {
        for (const std::string_view piece : raw)
            if (!piece.empty()) return false;
        return true;
    }

    void Start(std::size_t number) {
        started_ = true;
        entry_.Line = number;
    }

    bool HasTranslation() const { return haveTranslation_; }

    // Closes the current entry and clears the state for the next. With no entry started it stores
    // nothing, so callers need not check first.
    void Finish(std::size_t number) {
        if (started_ && !haveTranslation_) throw PoSyntaxError(number, "запись без msgstr");
        if (started_) {
            entry_.Fuzzy = fuzzy_;
            // The header is the entry with an empty msgid and no context.
            if ((!Empty(rawId_) || entry_.Context) && !keep_) {
                // One msgstr with text outside the header settles the answer, and an escape counts
                // as text without being resolved.
                holdsTranslation_ = holdsTranslation_ || !Empty(rawTranslation_);
            } else if (!Empty(rawId_) || entry_.Context) {
                // Most entries of a file given back are untranslated: their
                // msgid is not needed.
                for (const std::string_view piece : rawTranslation_) AppendUnescaped(entry_.Translation, piece);
                if (!entry_.Translation.empty())
                    for (const std::string_view piece : rawId_) AppendUnescaped(entry_.Id, piece);
                // Untranslated entries are stored too, with Id left empty, so an empty Id here
                // does not mean the header.
                catalog_.Entries.push_back(std::move(entry_));
            }
            fuzzy_ = false;  // flags before a blank line with no entry stay for the next
        }
        rawId_.clear();
        rawTranslation_.clear();
        // The entry may have been moved from; a new one also drops its context, which would
        // otherwise pass to the next entry.
        entry_ = PoEntry{};
        started_ = haveId_ = haveTranslation_ = false;
        field_ = Field::None;
    }

    bool keep_;
    bool holdsTranslation_ = false;
    PoCatalog catalog_;
    PoEntry entry_;
    // Views into the text given to Read, valid only while that text lives; Finish uses and clears
    // them before Read returns.
    std::vector<std::string_view> rawId_;  // the strings between quotes, escapes as written
    std::vector<std::string_view> rawTranslation_;
    Field field_ = Field::None;
    bool started_ = false;
    bool haveId_ = false;
    bool haveTranslation_ = false;
    bool fuzzy_ = false;
};

}  // namespace

PoCatalog ReadPo(std::string_view text) { return Reader(true).Read(text); }

bool CheckPo(std::string_view text) {
    // With `keep` false the catalog stays empty and the answer is left in the reader. Syntax
    // errors raise just as in ReadPo, since the same code reads the lines.
    Reader reader(false);
    reader.Read(text);
    return reader.HoldsTranslation();
}

}  // namespace scrivolt::po
