// marker: a marker that the decompiler wrote and the translator typed over
// ("{@:0000}" become "Да!0000}", "{/STR}" become "Да!TR}", a "{MES:nnnn}"
// cut short). Its consequences show far away (counts that disagree, codes
// missing, messages run together), so it is named here at its place, with
// what stood there, and what it explains is not reported again.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "compiler/hex_digits.h"
#include "format/hex_notation.h"
#include "lint/checks/checks.h"
#include "platform/latin_case.h"

namespace scrivolt::lint {

namespace {

// What a marker is called, and the words that agree with it.
struct MarkerWords {
    std::string_view Prefix;  // of the tag's text, upper case
    std::string_view Name;    // "метка", "тег", ...
    std::string_view Damaged;
    std::string_view Must;
    std::string_view It;
};

constexpr MarkerWords Words[] = {
    {"@:", "метка", "повреждена", "должна", "её"},
    {"/MES", "конец блока", "повреждён", "должен", "его"},
    {"MES", "заголовок блока", "повреждён", "должен", "его"},
    {"/BIN", "конец файла", "повреждён", "должен", "его"},
    {"BIN", "заголовок файла", "повреждён", "должен", "его"},
    {"/STR", "тег", "повреждён", "должен", "его"},
};

// The characters a marker's text begins with: most tags begin otherwise.
constexpr auto MarkerStarts = [] {
    std::array<bool, 256> starts{};
    for (const MarkerWords& words : Words) {
        const auto first = static_cast<unsigned char>(words.Prefix[0]);
        starts[first] = true;
        if (first >= 'A' && first <= 'Z') starts[first - 'A' + 'a'] = true;
    }
    return starts;
}();

// The words for a tag of the script's structure, or none for any other tag;
// `text` is the tag's text between its braces.
const MarkerWords* WordsFor(std::string_view text) {
    if (text.empty() || !MarkerStarts[static_cast<unsigned char>(text[0])]) return nullptr;
    // Without a copy: this looks at every tag of both scripts.
    const auto startsWith = [&](std::string_view prefix) {
        if (text.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (platform::UpperLatin(text[i]) != prefix[i]) return false;
        return true;
    };
    for (const MarkerWords& words : Words)
        if (startsWith(words.Prefix)) return &words;
    return nullptr;
}

// A tag with its text between the braces.
struct SeenTag {
    Token Tag;
    std::string_view Text;
};

SeenTag SeenIn(const ParsedScript& script, std::size_t index) {
    return {script.Tags[index], script.TextOf(script.Tags[index])};
}

bool IsStructural(const SeenTag& tag) { return WordsFor(tag.Text) != nullptr || tag.Tag.IsEndTag(); }

// Written as the decompiler writes such a tag, whatever its number: a wrong
// number is the counts check's, another end tag the tag-parity check's.
bool Intact(const SeenTag& tag) {
    const std::string_view text = tag.Text;
    if (!tag.Tag.Closed() || tag.Tag.EntryIndex == Token::NoEntry || text.find('{') != std::string_view::npos)
        return false;
    const std::string_view prefix = WordsFor(text) != nullptr ? WordsFor(text)->Prefix : std::string_view();
    if (prefix == "@:") return text.size() == 6 && ReadField(text, 3, 6).has_value();
    if (prefix == "MES" || prefix == "BIN") return text.size() == 8 && ReadField(text, 5, 8).has_value();
    if (prefix == "/MES") return text.size() == 9 && ReadField(text, 6, 9).has_value();
    if (prefix == "/BIN") return text.size() == 4;
    return tag.Tag.IsEndTag();
}

bool SameKind(const SeenTag& a, const SeenTag& b) {
    return WordsFor(a.Text) == WordsFor(b.Text) &&
           (WordsFor(a.Text) != nullptr || (a.Tag.IsEndTag() && b.Tag.IsEndTag()));
}

std::string Written(const SeenTag& tag) { return "{" + std::string(tag.Text) + (tag.Tag.Closed() ? "}" : ""); }

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

std::size_t CommonSuffix(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return n;
}

class MarkerCheck {
public:
    explicit MarkerCheck(LintSubject& subject) : subject_(subject), script_(subject.Script()) {}

    // The structural tags of the script against the original's, in order:
    // each one the original has and the script lacks, or holds otherwise,
    // is a damaged marker.
    void AgainstOriginal(const ParsedScript& original) {
        const auto& ours = script_.Tags;
        const auto& theirs = original.Tags;
        std::size_t o = NextStructural(original, 0);
        std::size_t s = NextStructural(script_, 0);
        std::size_t previousO = NoToken;
        std::size_t previousS = NoToken;
        // The original's tag `a` written as the script's tag `b`.
        const auto same = [&](std::size_t a, std::size_t b) { return original.TextOf(theirs[a]) == script_.TextOf(ours[b]); };
        while (o < theirs.size() && s < ours.size()) {
            if (same(o, s) || (Intact(SeenIn(script_, s)) && SameKind(SeenIn(original, o), SeenIn(script_, s)))) {
                previousO = o;
                previousS = s;
                o = NextStructural(original, o + 1);
                s = NextStructural(script_, s + 1);
                continue;
            }
            const std::size_t nextO = NextStructural(original, o + 1);
            const std::size_t nextS = NextStructural(script_, s + 1);
            if (nextO < theirs.size() && same(nextO, s)) {
                Missing(original, previousO, o, previousS, s);
                previousO = o;
                o = nextO;
            } else if (nextO < theirs.size() && nextS < ours.size() && same(nextO, nextS)) {
                if (!IsBrokenTag(ours[s])) Replaced(SeenIn(original, o), SeenIn(script_, s));
                previousO = o;
                previousS = s;
                o = nextO;
                s = nextS;
            } else {
                return;  // out of step for some other reason: the other checks tell
            }
        }
    }

    // Without an original: a "}"-ended piece of text such as "0000}" or
    // "@:0001}" in the message before a gap of one in the markers' numbers.
    void WithoutOriginal() {
        for (const Block& block : script_.Blocks) {
            for (std::size_t k = 0; k < block.MessageCount; ++k) {
                const Message& message = script_.Messages[block.FirstMessage + k];
                if (!message.Marked) continue;
                const auto number = ReadField(script_.TextOf(script_.Tags[message.Marker()]), 3, 6);
                if (!number || *number != k + 1) continue;
                Fragment(message, format::Hex4(static_cast<std::uint32_t>(k)));
            }
        }
    }

private:
    static std::size_t NextStructural(const ParsedScript& script, std::size_t from) {
        while (from < script.Tags.size() && !IsStructural(SeenIn(script, from))) ++from;
        return from;
    }

    // The original's tag `o` is not in the script, whose tag `s` is the
    // original's next: it stood between the script's tags `previousS` and `s`.
    void Missing(const ParsedScript& original, std::size_t previousO, std::size_t o, std::size_t previousS,
                 std::size_t s) {
        const Token& lost = original.Tags[o];
        const SeenTag lostTag = SeenIn(original, o);
        const std::string_view text = script_.Text;
        const std::size_t from = previousS == NoToken ? 0 : script_.Tags[previousS].End();
        const std::size_t to = script_.Tags[s].Offset;
        const std::string_view region = text.substr(from, to - from);
        // A "{" left open swallows the tags up to some "}": the brace check's.
        for (std::size_t t = previousS == NoToken ? 0 : previousS + 1; t < s; ++t)
            if (IsBrokenTag(script_.Tags[t])) return;
        const std::size_t before = previousO == NoToken ? 0 : original.Tags[previousO].End();
        const std::string_view ahead = original.Text.substr(before, lost.Offset - before);
        const std::size_t nextOriginal = o + 1;
        const std::size_t after = nextOriginal < original.Tags.size() ? original.Tags[nextOriginal].Offset : lost.End();
        const std::string_view behind = original.Text.substr(lost.End(), after - lost.End());
        // Where the marker stood: past the text before it that is as in the
        // original, and before the text or the tag after it that is.
        std::size_t start = CommonPrefix(region, ahead);
        std::size_t end = std::max(start, region.size() - CommonSuffix(region, behind));
        if (nextOriginal < original.Tags.size() && nextOriginal != o) {
            const Token& following = original.Tags[nextOriginal];
            for (std::size_t t = previousS == NoToken ? 0 : previousS + 1; t < s; ++t) {
                const Token& tag = script_.Tags[t];
                if (tag.Offset >= from + start && script_.TextOf(tag) == original.TextOf(following)) {
                    end = std::min(end, tag.Offset - from);
                    break;
                }
            }
        }
        // Typing over a marker stays on its line, after the tag before it.
        for (std::size_t at = end; at > start; --at) {
            if (region[at - 1] == '\n' || region[at - 1] == '}') {
                if (region[at - 1] == '\n' || IsTagEnd(from + at - 1)) {
                    start = at;
                    break;
                }
            }
        }
        Report(Written(lostTag), *WordsOrEndTag(lostTag), from + start, region.substr(start, end - start));
    }

    // The original's tag `expected` stands in the script as another, `found`.
    void Replaced(const SeenTag& expected, const SeenTag& found) {
        const std::string_view written = script_.Text.substr(found.Tag.Offset, found.Tag.Length);
        Report(Written(expected), *WordsOrEndTag(expected), found.Tag.Offset, written, false);
    }

    void Fragment(const Message& message, const std::string& number) {
        const std::string_view text = script_.Text;
        // The last "}" of the message's text that closes no tag.
        std::size_t close = NoToken;
        ForEachPiece(
            script_, message, [&](const Token& c) { if (c.Character == '}') close = c.Offset; }, [](const Token&) {});
        if (close == NoToken) return;
        std::size_t start = close;
        std::size_t digits = 0;
        while (start > message.Start && digits < 4 && HexDigits[static_cast<std::uint8_t>(text[start - 1])] >= 0) {
            --start;
            ++digits;
        }
        const std::string_view found = text.substr(start, close - start);
        bool named = digits == 4 && found == number;
        if (start >= message.Start + 2 && text.substr(start - 2, 2) == "@:") {
            start -= 2;
            named = number.starts_with(found);
        }
        if (!named || digits == 0) return;
        std::size_t stray = start;
        while (stray > message.Start && text[stray - 1] != '\n' && !IsTagEnd(stray - 1)) --stray;
        Report("{@:" + number + "}", Words[0], stray, text.substr(stray, close + 1 - stray));
    }

    bool IsTagEnd(std::size_t at) const {
        const Message* message = script_.MessageAt(at);
        const std::size_t from = message != nullptr ? message->First : 0;
        const auto tag = std::lower_bound(script_.Tags.begin() + static_cast<std::ptrdiff_t>(from), script_.Tags.end(),
                                          at, [](const Token& t, std::size_t offset) { return t.End() <= offset; });
        return tag != script_.Tags.end() && (*tag).End() == at + 1;
    }

    static const MarkerWords* WordsOrEndTag(const SeenTag& tag) {
        static constexpr MarkerWords EndTag = Words[5];
        const MarkerWords* words = WordsFor(tag.Text);
        return words != nullptr ? words : &EndTag;
    }

    // The damage at `offset`: `written` stands where `expected` should. What
    // is left of the typing, the written text less the marker's own
    // characters at either end, is lost text; the rest that follows is the
    // marker's consequence.
    void Report(const std::string& expected, const MarkerWords& words, std::size_t offset, std::string_view written,
                bool strayText = true) {
        // The finding names the marker itself: the message around it is two run together.
        std::string text = expected + " " + std::string(words.Damaged) + ": здесь " + std::string(words.Must) +
                           " стоять " + std::string(words.Name) + " «" + expected + "», ";
        text += written.empty() ? "а " + std::string(words.It) + " нет" : "а стоит «" + subject_.Shown(written, 32) + "»";
        text += "; восстановите " + std::string(words.It) + " как в оригинале";
        subject_.Add(offset, written.size(), Severity::Error, check::Marker, std::move(text));
        if (strayText && !written.empty()) {
            const std::size_t head = CommonPrefix(written, expected);
            const std::size_t tail = std::min(written.size() - head, CommonSuffix(written, expected));
            const std::string_view stray = written.substr(head, written.size() - head - tail);
            if (!stray.empty()) {
                subject_.Add(offset + head, stray.size(), Severity::Error, check::LostText,
                             "«" + subject_.Shown(stray) + "» набрано на месте " + expected +
                                 " и в игру не попадёт; перенесите текст в строку сообщения");
            }
        }
        subject_.ExplainByMarker(offset, written.size());
    }

    LintSubject& subject_;
    const ParsedScript& script_;
};

}  // namespace

void CheckMarker(LintSubject& subject) {
    MarkerCheck check(subject);
    if (const ParsedScript* original = subject.Original()) check.AgainstOriginal(*original);
    else check.WithoutOriginal();
}

}  // namespace scrivolt::lint
