// number: a number field that the compiler cannot read stops the compile.
// Fields are read from fixed places of a tag's text, and EXT strings are
// read four characters at a time.
#include <string>

#include "compiler/hex_digits.h"
#include "lint/checks/checks.h"

namespace scrivolt::lint {

namespace {

bool IsHex(char c) { return HexDigits[static_cast<std::uint8_t>(c)] >= 0; }

void CheckTagFields(LintSubject& subject, const Token& token, bool headerPlace) {
    const std::string_view tagText = subject.Script().TextOf(token);
    ForEachField(token, tagText, headerPlace, [&](const FieldPlace& place) {
        if (ReadField(tagText, place.First, place.Last)) return true;
        const bool empty = place.First > tagText.size();
        const std::size_t start = token.Offset + 1 + std::min(place.First - 1, tagText.size());
        const std::string_view field =
            empty ? std::string_view() : tagText.substr(place.First - 1, place.Last - place.First + 1);
        std::string text = subject.MessagePrefix(token.Offset) + "в теге {" + subject.Shown(tagText, 32) + "} ";
        text += empty ? std::string("нет числа") : "«" + subject.Shown(field) + "» — не шестнадцатеричное число";
        text += " (компиляция остановится); пишите цифры 0-9 и A-F, как их написал декомпилятор";
        subject.Add(start, empty ? 1 : field.size(), Severity::Error, check::Number, std::move(text));
        return false;  // the compile stops at the first
    });
}

// The words of an EXT string between two tags: a CR LF, or four hexadecimal digits.
void CheckExtRun(LintSubject& subject, std::size_t from, std::size_t to) {
    const std::string_view text = subject.Script().Text;
    for (std::size_t at = from; at < to;) {
        if (to - at >= 2 && text.substr(at, 2) == "\r\n") {
            at += 2;
            continue;
        }
        const std::size_t length = std::min<std::size_t>(4, to - at);
        const std::string_view word = text.substr(at, length);
        bool good = length == 4;
        for (const char c : word) good = good && IsHex(c);
        if (!good) {
            subject.Add(at, length, Severity::Error, check::Number,
                        subject.MessagePrefix(at) + "в строке {STR:EXT} «" + subject.Shown(word) +
                            "» — не слово из четырёх шестнадцатеричных цифр (компиляция остановится); "
                            "текст {STR:EXT} не переводится, оставьте его как есть");
            return;
        }
        at += 4;
    }
}

}  // namespace

void CheckNumber(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    std::vector<bool> headerPlace(script.Tags.size(), false);
    if (script.ContainerHeader != NoToken) headerPlace[script.ContainerHeader] = true;
    for (const Block& block : script.Blocks) headerPlace[block.Header] = true;
    // The decompiler writes every field right: the tags of untouched messages need no look.
    std::vector<bool> untouched(script.Tags.size(), false);
    for (const Message& message : script.Messages)
        if (subject.Unchanged(message))
            for (std::size_t t = message.First; t < message.Last; ++t) untouched[t] = true;
    for (std::size_t i = 0; i < script.Tags.size(); ++i)
        if (!untouched[i] && !IsBrokenTag(script.Tags[i])) CheckTagFields(subject, script.Tags[i], headerPlace[i]);

    // The decompiler writes every EXT word right: only edited messages can hold a wrong one.
    for (const Message& message : script.Messages) {
        if (subject.Unchanged(message)) continue;
        bool hasExt = false;
        for (std::size_t t = message.First; t < message.Last; ++t) hasExt = hasExt || script.Tags[t].Is(TagKind::ExtString);
        // Words that a lone line end puts out of step are its consequence.
        if (!hasExt || (script.Bytes.LoneLineEnd && HasLoneLineEnd(script.BytesOf(message)))) continue;
        const std::vector<Token> tokens = MessageTokens(script, message);
        const std::vector<TextContext> contexts = TextContexts(tokens);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (!tokens[i].IsChar() || !contexts[i].InExt || tokens[i].SkippedByExt()) continue;
            std::size_t last = i;
            while (last + 1 < tokens.size() && tokens[last + 1].IsChar()) ++last;
            CheckExtRun(subject, tokens[i].Offset, tokens[last].End());
            i = last;
        }
    }
}

}  // namespace scrivolt::lint
