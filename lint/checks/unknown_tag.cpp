// unknown-tag: a tag in which the compiler finds none of its keys; it would
// write nothing for it.
#include <string>

#include "lint/checks/checks.h"

namespace scrivolt::lint {

void CheckUnknownTag(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    for (const Token& token : script.Tags) {
        if (!token.IsTag() || token.EntryIndex != Token::NoEntry || IsBrokenTag(token)) continue;
        // The text only for a finding that is shown: a script may hold millions.
        subject.Add(token.Offset, token.Length, Severity::Error, check::UnknownTag, [&] {
            return subject.MessagePrefix(token.Offset) + "тег {" + subject.Shown(script.TextOf(token), 32) +
                   "} компилятору неизвестен и пропадёт; проверьте его написание, а «{» в тексте пишите «{{»";
        });
    }
}

}  // namespace scrivolt::lint
