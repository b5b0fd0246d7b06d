#include "lint/script_lint.h"

#include <algorithm>
#include <iterator>

#include "lint/checks/checks.h"

namespace scrivolt::lint {

namespace {

using CheckFunction = void (*)(LintSubject&);
// The checks that find a cause come before those whose findings it explains
// (see LintSubject::Add): encoding and mode before charset and width; a
// damaged marker before all that follows; brace, unknown-tag, number and
// charset before lost-text and tag-parity.
constexpr CheckFunction Checks[] = {
    CheckEncoding,   CheckLineEnds, CheckMode,     CheckMarker, CheckCharset,   CheckBrace,
    CheckUnknownTag, CheckNumber,   CheckLostText, CheckCounts, CheckTagParity, CheckWidth,
};

// Lines and columns of findings sorted by place, in one pass over the
// script. In a script saved as UTF-8 a column is a character: the bytes
// that continue one are not counted, nor is the BOM.
void Locate(std::string_view text, bool utf8, std::vector<Finding>& findings) {
    const std::size_t bom = utf8 && text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::size_t line = 1;
    std::size_t lineStart = bom;
    std::size_t continuations = 0;  // in the line before `scanned`
    std::size_t scanned = bom;
    for (Finding& finding : findings) {
        for (; scanned < finding.Offset && scanned < text.size(); ++scanned) {
            if (text[scanned] == '\n') {
                ++line;
                lineStart = scanned + 1;
                continuations = 0;
            } else if (utf8 && (static_cast<unsigned char>(text[scanned]) & 0xC0) == 0x80) {
                ++continuations;
            }
        }
        finding.Line = line;
        finding.Column = finding.Offset < lineStart ? 1 : finding.Offset - lineStart - continuations + 1;
    }
}

}  // namespace

ScriptResult LintScript(std::string_view script, const OriginalFile* original, const LintOptions& options,
                        LintMemory* memory) {
    LintMemory own;
    LintMemory& storage = memory != nullptr ? *memory : own;
    // What the decompiler wrote, untouched: nothing to find, and the
    // commonest case in a workspace under translation.
    if (original != nullptr && !storage.DecompileOriginalFor(script, *original, options.AnsiShift)) {
        ScriptResult untouched;
        untouched.OriginalMessages = CountMessageMarkers(script);  // the shift moves no byte of a marker
        return untouched;
    }
    LintSubject subject(script, original, storage, options);
    for (const CheckFunction check : Checks) check(subject);
    ScriptResult result;
    ScriptFindings found = subject.TakeFindings();
    result.Errors = found.Errors;
    result.Warnings = found.Warnings;
    for (CheckFindings& own : found.ByCheck) {
        if (own.Counted > own.Kept.size()) result.NotShown.push_back({own.Check, own.Counted - own.Kept.size()});
        std::move(own.Kept.begin(), own.Kept.end(), std::back_inserter(result.Findings));
    }
    std::sort(result.Findings.begin(), result.Findings.end(), [](const Finding& a, const Finding& b) {
        return a.Offset != b.Offset ? a.Offset < b.Offset : a.Sequence < b.Sequence;
    });
    Locate(script, subject.SavedAsUtf8(), result.Findings);
    if (const ParsedScript* originalScript = subject.Original()) {
        result.OriginalMessages = originalScript->Messages.size();
        for (const Message& message : subject.Script().Messages)
            if (!subject.Unchanged(message)) ++result.DifferingMessages;
    }
    return result;
}

}  // namespace scrivolt::lint
