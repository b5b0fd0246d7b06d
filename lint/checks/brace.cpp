// brace: a "{" that does not open a tag as the decompiler writes one, on one
// line and closed by "}". The compiler would take the text up to some later
// "}" as a tag, and that text would be lost.
#include <string>

#include "lint/checks/checks.h"

namespace scrivolt::lint {

bool IsBrokenTag(const Token& token) {
    return token.IsTag() && (!token.Closed || token.Text.find_first_of("\r\n") != std::string_view::npos);
}

void CheckBrace(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    for (const Token& token : script.Tags) {
        if (!IsBrokenTag(token)) continue;
        const std::size_t lineEnd = token.Text.find_first_of("\r\n");
        const std::string_view sameLine = token.Text.substr(0, lineEnd);
        std::string text = subject.MessagePrefix(token.Offset) + "«{" + Shown(sameLine, 16) + "» не закрыт «}» ";
        text += token.Closed ? "в своей строке" : "до конца файла";
        text += ": одиночную скобку в тексте пишите «{{», а тег закройте «}» в той же строке";
        subject.Add(token.Offset, token.Length, Severity::Error, check::Brace, std::move(text));
    }
}

}  // namespace scrivolt::lint
