// line-ends: every line of a script ends in CR LF; a lone LF or CR changes
// what the compiler writes.
#include <string>

#include "lint/checks/checks.h"

namespace scrivolt::lint {

// A CR directly before an LF makes a pair, and the extra step passes over its LF. A CR as the last
// character counts as lone, so text cut between the two halves of a pair gives true for either
// part.
bool HasLoneLineEnd(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        else if (text[i] == '\r' || text[i] == '\n') return true;
    }
    return false;
}

// Gives one finding for the whole script, placed at the first lone character, with totals for both
// kinds: "a\nb\rc\r\n" is reported at offset 1 with one LF and one CR.
void CheckLineEnds(LintSubject& subject) {
    const std::string_view text = subject.Script().Text;
    if (!subject.Script().Bytes.LoneLineEnd) return;
    std::size_t loneLf = 0;
    std::size_t loneCr = 0;
    std::size_t first = std::string_view::npos;
    bool firstIsLf = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (text[i] != '\r' && text[i] != '\n') continue;
        (text[i] == '\n' ? loneLf : loneCr) += 1;
        if (first == std::string_view::npos) {
            first = i;
            firstIsLf = text[i] == '\n';
        }
    }
    // Without a lone character there is no offset to report at.
    if (first == std::string_view::npos) return;
    std::string counts;
    if (loneLf != 0) counts += "LF без CR: " + std::to_string(loneLf);
    if (loneCr != 0) counts += std::string(counts.empty() ? "" : ", ") + "CR без LF: " + std::to_string(loneCr);
    subject.Add(first, 1, Severity::Error, check::LineEnds,
                subject.MessagePrefix(first) + "конец строки " + (firstIsLf ? "LF без CR" : "CR без LF") +
                    "; всего таких в файле: " + std::to_string(loneLf + loneCr) + " (" + counts +
                    "); сохраните файл с концами строк CR LF (Windows)");
}

}  // namespace scrivolt::lint
