#include "po/po_text.h"

#include <cctype>

namespace scrivolt::po {

namespace {

// gettext's line width, quotes and keyword included.
constexpr std::size_t LineWidth = 79;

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

// One character of the value as written between the quotes.
struct Unit {
    std::string Text;
    std::size_t Columns = 1;
    bool Space = false;    // a line may break after it
    bool NewLine = false;  // a piece ends after it
};

std::vector<Unit> UnitsOf(std::string_view value) {
    std::vector<Unit> units;
    units.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // A UTF-8 continuation byte belongs to the character before it.
        if ((c & 0xC0) == 0x80 && !units.empty() && units.back().Columns == 1 && !units.back().Text.empty() &&
            (static_cast<unsigned char>(units.back().Text[0]) & 0x80) != 0) {
            units.back().Text += value[i];
            continue;
        }
        Unit unit;
        if (const std::string_view escape = EscapeOf(c); !escape.empty()) {
            unit.Text = escape;
            unit.Columns = escape.size();
        } else if (c < 0x20 || c == 0x7F) {
            constexpr char Octal[] = "01234567";
            unit.Text = {'\\', Octal[c >> 6], Octal[(c >> 3) & 7], Octal[c & 7]};
            unit.Columns = 4;
        } else {
            unit.Text = std::string(1, static_cast<char>(c));
        }
        unit.Space = c == ' ';
        unit.NewLine = c == '\n';
        units.push_back(std::move(unit));
    }
    return units;
}

void AppendLine(std::string& out, const std::vector<Unit>& units, std::size_t from, std::size_t to) {
    out += '"';
    for (std::size_t i = from; i < to; ++i) out += units[i].Text;
    out += "\"\n";
}

}  // namespace

void AppendPoString(std::string& out, std::string_view keyword, std::string_view value) {
    const std::vector<Unit> units = UnitsOf(value);
    std::size_t columns = 0;
    bool innerNewLine = false;
    for (std::size_t i = 0; i < units.size(); ++i) {
        columns += units[i].Columns;
        if (units[i].NewLine && i + 1 < units.size()) innerNewLine = true;
    }
    out += keyword;
    out += ' ';
    if (!innerNewLine && keyword.size() + 3 + columns <= LineWidth) {
        AppendLine(out, units, 0, units.size());
        return;
    }
    out += "\"\"\n";
    // Lines of at most LineWidth - 2 columns between the quotes, broken after
    // the last space that fits; a run with no space is left whole.
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t width = 0;
        std::size_t end = start;
        std::size_t lastSpace = 0;  // end after the last space that fits, 0 for none
        while (end < units.size()) {
            if (width + units[end].Columns > LineWidth - 2 && end > start) {
                if (lastSpace != 0) end = lastSpace;
                else {
                    // No space to break at: the line runs on to the next one.
                    while (end < units.size() && !units[end - 1].Space && !units[end - 1].NewLine) ++end;
                }
                break;
            }
            width += units[end].Columns;
            ++end;
            if (units[end - 1].NewLine) break;
            if (units[end - 1].Space) lastSpace = end;
        }
        AppendLine(out, units, start, end);
        start = end;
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

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Which string a keyword line starts.
enum class Field { None, Context, Id, IdPlural, Translation, OtherTranslation };

class Reader {
public:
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
        Finish(lineNumber);
        return std::move(catalog_);
    }

private:
    void TakeLine(std::string_view line, std::size_t number) {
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
            if (field_ == Field::None) throw PoSyntaxError(number, "строка в кавычках не продолжает ни msgid, ни msgstr");
            Append(QuotedText(line, number));
            return;
        }
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view keyword = line.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trimmed(line.substr(space));
        if (rest.empty() || rest.front() != '"')
            throw PoSyntaxError(number, "ожидалась строка в кавычках после «" + std::string(keyword) + "»");
        if (keyword == "msgctxt") {
            if (HasTranslation()) Finish(number);
            if (started_) throw PoSyntaxError(number, "msgctxt стоит не в начале записи");
            Start(number);
            entry_.Context.emplace();
            field_ = Field::Context;
        } else if (keyword == "msgid") {
            if (HasTranslation()) Finish(number);
            if (haveId_) throw PoSyntaxError(number, "второй msgid в записи без msgstr");
            if (!started_) Start(number);
            haveId_ = true;
            field_ = Field::Id;
        } else if (keyword == "msgid_plural") {
            if (!haveId_ || haveTranslation_) throw PoSyntaxError(number, "msgid_plural не после msgid");
            field_ = Field::IdPlural;
        } else if (keyword == "msgstr" || keyword.starts_with("msgstr[")) {
            if (!haveId_) throw PoSyntaxError(number, "msgstr без msgid");
            const bool first = keyword == "msgstr" || keyword == "msgstr[0]";
            if (first && haveTranslation_) throw PoSyntaxError(number, "второй msgstr в записи");
            haveTranslation_ = true;
            field_ = first ? Field::Translation : Field::OtherTranslation;
        } else {
            throw PoSyntaxError(number, "неизвестное слово «" + std::string(keyword) + "»");
        }
        Append(QuotedText(rest, number));
    }

    // One or more strings in quotes, apart by spaces, as gettext's lexer takes them.
    static std::string QuotedText(std::string_view line, std::size_t number) {
        std::string text;
        while (!line.empty()) {
            if (line.front() != '"') throw PoSyntaxError(number, "ожидалась строка в кавычках");
            std::size_t close = 1;
            while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
            if (close >= line.size()) throw PoSyntaxError(number, "строка не закрыта кавычкой");
            auto piece = UnescapePo(line.substr(1, close - 1));
            if (!piece) throw PoSyntaxError(number, "неверная escape-последовательность в строке");
            text += *piece;
            line = Trimmed(line.substr(close + 1));
        }
        return text;
    }

    void Append(const std::string& text) {
        switch (field_) {
            case Field::Context: *entry_.Context += text; break;
            case Field::Id: entry_.Id += text; break;
            case Field::Translation: entry_.Translation += text; break;
            default: break;  // plural forms: only the first is a message's text
        }
    }

    void Start(std::size_t number) {
        started_ = true;
        entry_.Line = number;
    }

    bool HasTranslation() const { return haveTranslation_; }

    void Finish(std::size_t number) {
        if (started_ && !haveTranslation_) throw PoSyntaxError(number, "запись без msgstr");
        if (started_) {
            entry_.Fuzzy = fuzzy_;
            // The header is the entry with an empty msgid and no context.
            if (!entry_.Id.empty() || entry_.Context) catalog_.Entries.push_back(std::move(entry_));
            fuzzy_ = false;  // flags before a blank line with no entry stay for the next
        }
        entry_ = PoEntry{};
        started_ = haveId_ = haveTranslation_ = false;
        field_ = Field::None;
    }

    PoCatalog catalog_;
    PoEntry entry_;
    Field field_ = Field::None;
    bool started_ = false;
    bool haveId_ = false;
    bool haveTranslation_ = false;
    bool fuzzy_ = false;
};

}  // namespace

PoCatalog ReadPo(std::string_view text) { return Reader().Read(text); }

}  // namespace scrivolt::po
