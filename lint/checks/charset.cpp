// charset: characters that have no code of the game's under the chosen
// setting; the compile would write another character in their place.
#include <array>
#include <string>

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
constexpr std::array<StandIn, 33> StandIns = {{
    {0xA8, "Е"}, {0xB8, "е"}, {0xAB, "\""}, {0xBB, "\""}, {0x84, "\""}, {0x93, "\""}, {0x94, "\""},
    {0x8B, "<"}, {0x9B, ">"}, {0x91, "'"}, {0x92, "'"}, {0x82, ","}, {0x96, "-"}, {0x97, "-"},
    {0xB9, "N"}, {0x85, "..."}, {0xA0, "пробел"}, {0x88, "EUR"}, {0xB7, "."}, {0x95, "*"},
    {0x99, "TM"}, {0xA9, "(C)"}, {0xAE, "(R)"}, {0xB1, "+-"}, {0xB2, "И"}, {0xB3, "и"},
    {0xAF, "И"}, {0xBF, "и"}, {0xAA, "Е"}, {0xBA, "е"}, {0xA5, "Г"}, {0xB4, "г"}, {0xA1, "У"},
}};

std::string_view StandInFor(unsigned char c) {
    if (c == 0xA2) return "у";
    for (const StandIn& entry : StandIns)
        if (entry.Character == c) return entry.Instead;
    return {};
}

}  // namespace

bool HasGameCode(unsigned char c, bool ansiShift) {
    if (c == '\r' || c == '\n') return true;
    if (c < 0x20) return false;
    // With the shift, 80 to BF are where the game's Cyrillic letters would
    // be; they read back as А to я.
    return !(ansiShift && c >= 0x80 && c < 0xC0);
}

void CheckCharset(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    const bool ansi = subject.Options().AnsiShift;
    const std::vector<TextContext> contexts = TextContexts(script);
    for (std::size_t i = 0; i < script.Tokens.size(); ++i) {
        const Token& token = script.Tokens[i];
        if (!token.IsChar() || token.SkippedByExt || contexts[i].InJap || contexts[i].InExt) continue;
        const auto c = static_cast<unsigned char>(token.Character);
        if (HasGameCode(c, ansi)) continue;
        const Message* message = script.MessageAt(token.Offset);
        if (message != nullptr && subject.Unchanged(*message)) continue;
        std::string text = subject.MessagePrefix(token.Offset);
        if (c < 0x20) {
            text += "управляющего символа " + format::Hex2(c) + (c == '\t' ? " (табуляция)" : "") +
                    " нет среди знаков игры; замените его пробелом или уберите";
        } else {
            const std::string setting = subject.Options().For == Audience::Window
                                            ? " при включённом «Конверт ASCII/ANSI»"
                                            : " с --ansi";
            text += "символа «" + platform::Cp1251ToUtf8(std::string(1, token.Character)) + "» (" + format::Hex2(c) +
                    ") нет среди знаков игры" + setting;
            const std::string_view instead = StandInFor(c);
            text += instead.empty() ? "; уберите его" : "; замените на «" + std::string(instead) + "»";
        }
        subject.Add(token.Offset, 1, Severity::Error, check::Charset, std::move(text));
    }
}

}  // namespace scrivolt::lint
