// brace: a "{" that does not open a tag as the decompiler writes one, on one
// line and closed by "}". The compiler would take the text up to some later
// "}" as a tag, and that text would be lost.
#include <string>

#include "lint/checks/checks.h"

namespace scrivolt::lint {

namespace {

// Where the tag's text meets a line end, or its size. Tags are short: a plain
// loop, where a search for either of two characters would look each one up.
std::size_t LineEndIn(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] != '\r' && text[at] != '\n') ++at;
    return at;
}

}  // namespace

bool IsBrokenTag(const Token& token) { return token.IsTag() && (!token.Closed() || token.LineEndInside()); }

void CheckBrace(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    for (const Token& token : script.Tags) {
        if (!IsBrokenTag(token)) continue;
        const std::string_view tagText = script.TextOf(token);
        const std::string_view sameLine = tagText.substr(0, LineEndIn(tagText));
        std::string text = subject.MessagePrefix(token.Offset) + "«{" + subject.Shown(sameLine, 16) + "» не закрыт «}» ";
        text += token.Closed() ? "в своей строке" : "до конца файла";
        text += ": одиночную скобку в тексте пишите «{{», а тег закройте «}» в той же строке";
        subject.Add(token.Offset, token.Length, Severity::Error, check::Brace, std::move(text));
    }
}

}  // namespace scrivolt::lint
