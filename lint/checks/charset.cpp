// charset: characters that have no code of the game's under the chosen
// setting; the compile would write another character in their place.
#include <algorithm>
#include <array>
#include <functional>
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

std::string_view StandInFor(unsigned char c) {
    for (const StandIn& entry : StandIns)
        if (entry.Character == c) return entry.Instead;
    return {};
}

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

// A script may hold such a character at every place: the text is made only
// for the findings shown.
void ReportCharacter(LintSubject& subject, const CharsetPlace& place) {
    subject.Add(place.Offset, 1, Severity::Error, check::Charset, [&] { return CharacterText(subject, place); });
}

}  // namespace

bool HasGameCode(unsigned char c, bool ansiShift) {
    if (c == '\r' || c == '\n') return true;
    if (c < 0x20) return false;
    // With the shift, 80 to BF are where the game's Cyrillic letters would
    // be; they read back as А to я.
    return !(ansiShift && c >= 0x80 && c < 0xC0);
}

namespace {

void ForEachCharsetPlace(const LintSubject& subject, const std::function<void(const CharsetPlace&)>& onPlace) {
    const ParsedScript& script = subject.Script();
    const bool ansi = subject.Options().AnsiShift;
    if (!script.Bytes.Control && !(ansi && script.Bytes.UpperHalfPunctuation)) return;
    for (const Message& message : script.Messages) {
        if (subject.Unchanged(message)) continue;
        // Nearly every message holds no such character at all.
        const std::string_view bytes = script.BytesOf(message);
        if (std::all_of(bytes.begin(), bytes.end(), [&](char c) { return HasGameCode(static_cast<unsigned char>(c), ansi); }))
            continue;
        TextContext context;
        ForEachPiece(
            script, message,
            [&](const Token& token) {
                const auto c = static_cast<unsigned char>(token.Character);
                if (token.SkippedByExt || context.InJap || context.InExt || HasGameCode(c, ansi)) return;
                onPlace(CharsetPlace{token.Offset, c, StandInFor(c)});
            },
            [&](const Token& tag) { context = ContextAfter(tag, context); });
    }
}

}  // namespace

std::vector<CharsetPlace> CharsetPlaces(const LintSubject& subject) {
    std::vector<CharsetPlace> places;
    ForEachCharsetPlace(subject, [&](const CharsetPlace& place) { places.push_back(place); });
    return places;
}

void CheckCharset(LintSubject& subject) {
    if (subject.WholeFileWrong()) return;  // the encoding or mode finding says why
    ForEachCharsetPlace(subject, [&](const CharsetPlace& place) { ReportCharacter(subject, place); });
}

}  // namespace scrivolt::lint
