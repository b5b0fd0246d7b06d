// charset: characters that have no code of the game's under the chosen
// setting; the compile would write another character in their place.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "format/hex_notation.h"
#include "lint/checks/checks.h"
#include "platform/cp1251.h"

namespace scrivolt::lint {

namespace {

struct StandIn {
    unsigned char Character;  // Windows-1251
    std::string_view Instead;  // UTF-8
};

// What to type instead of a Windows-1251 character from 80 to BF, which the
// ANSI shift gives to the game's Cyrillic letters.
constexpr std::array<StandIn, 34> StandIns = {{
    {0xA8, "Е"}, {0xB8, "е"}, {0xAB, "\""}, {0xBB, "\""}, {0x84, "\""}, {0x93, "\""}, {0x94, "\""},
    {0x8B, "<"}, {0x9B, ">"}, {0x91, "'"}, {0x92, "'"}, {0x82, ","}, {0x96, "-"}, {0x97, "-"},
    {0xB9, "N"}, {0x85, "..."}, {0xA0, "пробел"}, {0x88, "EUR"}, {0xB7, "."}, {0x95, "*"},
    {0x99, "TM"}, {0xA9, "(C)"}, {0xAE, "(R)"}, {0xB1, "+-"}, {0xB2, "И"}, {0xB3, "и"},
    {0xAF, "И"}, {0xBF, "и"}, {0xAA, "Е"}, {0xBA, "е"}, {0xA5, "Г"}, {0xB4, "г"}, {0xA1, "У"}, {0xA2, "у"},
}};

// By character, for a script that may hold such a character at every place.
constexpr auto StandInsByCharacter = [] {
    std::array<std::string_view, 256> byCharacter{};
    for (const StandIn& entry : StandIns) byCharacter[entry.Character] = entry.Instead;
    return byCharacter;
}();

std::string_view StandInFor(unsigned char c) { return StandInsByCharacter[c]; }

std::string CharacterText(const LintSubject& subject, const CharsetPlace& place) {
    const unsigned char c = place.Character;
    std::string text = subject.MessagePrefix(place.Offset);
    if (c < 0x20) {
        text += "управляющего символа " + format::Hex2(c) + (c == '\t' ? " (табуляция)" : "") +
                " нет среди знаков игры; замените его пробелом или уберите";
    } else {
        const std::string setting = subject.Options().For == Audience::Window
                                        ? " при включённом «Конверт ASCII/ANSI»"
                                        : " с --ansi";
        text += "символа «" + platform::Cp1251ToUtf8(std::string(1, static_cast<char>(c))) + "» (" + format::Hex2(c) +
                ") нет среди знаков игры" + setting;
        const std::string_view instead = place.StandIn;
        text += instead.empty() ? "; уберите его" : "; замените на «" + std::string(instead) + "»";
    }
    return text;
}

constexpr bool HasCode(unsigned char c, bool ansiShift) {
    if (c == '\r' || c == '\n') return true;
    if (c < 0x20) return false;
    // With the shift, 80 to BF are where the game's Cyrillic letters would
    // be; they read back as А to я.
    return !(ansiShift && c >= 0x80 && c < 0xC0);
}

// Bytes without a code, without the shift and with it.
using ByteTable = std::array<bool, 256>;
constexpr ByteTable LacksCode(bool ansiShift) {
    ByteTable lacks{};
    for (int c = 0; c < 256; ++c) lacks[c] = !HasCode(static_cast<unsigned char>(c), ansiShift);
    return lacks;
}
constexpr ByteTable LacksCodeWithout = LacksCode(false);
constexpr ByteTable LacksCodeWithShift = LacksCode(true);

// The places in the order of the script. Characters of a JAP run or of an
// EXT string are not the game's text (the two that "{STR:EXT}" skips lie in
// its string), and a "{{" has codes: the text between a message's tags is
// taken a byte at a time, without cutting it into characters.
template <typename OnPlace>
void ForEachCharsetPlace(const LintSubject& subject, OnPlace&& onPlace) {
    const ParsedScript& script = subject.Script();
    const bool ansi = subject.Options().AnsiShift;
    if (!script.Bytes.Control && !(ansi && script.Bytes.UpperHalfPunctuation)) return;
    const ByteTable& lacks = ansi ? LacksCodeWithShift : LacksCodeWithout;
    const auto* const text = reinterpret_cast<const unsigned char*>(script.Text.data());
    for (const Message& message : script.Messages) {
        if (subject.Unchanged(message)) continue;
        // Nearly every message holds no such character at all.
        if (std::none_of(text + message.Start, text + message.End, [&](unsigned char c) { return lacks[c]; }))
            continue;
        TextContext context;
        std::size_t pos = message.Start;
        for (std::size_t t = message.First;; ++t) {
            const std::size_t gapEnd = t < message.Last ? script.Tags[t].Offset : message.TextEnd;
            // The places of a stretch are gathered first, a few at a time and
            // without a branch on each byte: in a script typed over, places
            // and other characters take turns no branch can foresee.
            std::array<std::uint32_t, 64> found;
            for (std::size_t at = pos; at < gapEnd && !context.InJap && !context.InExt;) {
                const std::size_t stop = std::min(gapEnd, at + found.size());
                std::size_t count = 0;
                for (; at < stop; ++at) {
                    found[count] = static_cast<std::uint32_t>(at);
                    count += lacks[text[at]];
                }
                for (std::size_t k = 0; k < count; ++k) onPlace(found[k], text[found[k]]);
            }
            if (t >= message.Last) break;
            const Token& tag = script.Tags[t];
            context = ContextAfter(tag, context);
            pos = tag.End();
        }
    }
}

}  // namespace

bool HasGameCode(unsigned char c, bool ansiShift) { return HasCode(c, ansiShift); }

std::vector<CharsetPlace> CharsetPlaces(const LintSubject& subject) {
    std::vector<CharsetPlace> places;
    ForEachCharsetPlace(subject, [&](std::size_t offset, unsigned char c) {
        places.push_back(CharsetPlace{offset, c, StandInFor(c)});
    });
    return places;
}

void CheckCharset(LintSubject& subject) {
    if (subject.WholeFileWrong()) return;  // the encoding or mode finding says why
    // A script may hold such a character at every place: the text is made only
    // for the findings shown.
    ForEachCharsetPlace(subject, [&](std::size_t offset, unsigned char c) {
        subject.Add(offset, 1, Severity::Error, check::Charset,
                    [&] { return CharacterText(subject, CharsetPlace{offset, c, StandInFor(c)}); });
    });
}

}  // namespace scrivolt::lint
