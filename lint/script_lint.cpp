#include "lint/script_lint.h"

#include <algorithm>

#include "lint/checks/checks.h"

namespace scrivolt::lint {

namespace {

using CheckFunction = void (*)(LintSubject&);
constexpr CheckFunction Checks[] = {
    CheckEncoding, CheckLineEnds, CheckCharset, CheckMode,      CheckBrace, CheckUnknownTag,
    CheckNumber,   CheckLostText, CheckCounts,  CheckTagParity, CheckWidth,
};

bool Any(const std::vector<Finding>& findings, std::string_view check) {
    return std::any_of(findings.begin(), findings.end(), [&](const Finding& f) { return f.Check == check; });
}

bool Overlaps(const Finding& a, const Finding& b) {
    return a.Offset < b.Offset + b.Length && b.Offset < a.Offset + a.Length;
}

// One cause, one finding: a file saved as UTF-8 or made with the other
// setting shows its characters wrongly everywhere, and text that a broken or
// unknown tag swallows, or a character that reads back as another, is lost
// for the reason already given at that place; so is the code of a tag whose
// number cannot be read.
void DropExplained(std::vector<Finding>& findings) {
    const bool savedAsUtf8 = Any(findings, check::Encoding);
    const bool wholeFileWrong = savedAsUtf8 || Any(findings, check::Mode);
    std::vector<Finding> causes;
    for (const Finding& f : findings) {
        if (f.Check == check::Brace || f.Check == check::UnknownTag || f.Check == check::Number ||
            f.Check == check::Charset)
            causes.push_back(f);
    }
    std::erase_if(findings, [&](const Finding& f) {
        if (f.Check == check::Charset) return wholeFileWrong;
        if (f.Check == check::Width) return savedAsUtf8;  // two bytes a letter
        if (f.Check != check::LostText && f.Check != check::TagParity) return false;
        return std::any_of(causes.begin(), causes.end(), [&](const Finding& cause) { return Overlaps(f, cause); });
    });
}

void Locate(std::string_view text, std::vector<Finding>& findings) {
    std::size_t line = 1;
    std::size_t lineStart = 0;
    std::size_t scanned = 0;
    for (Finding& finding : findings) {  // sorted by offset
        for (; scanned < finding.Offset && scanned < text.size(); ++scanned) {
            if (text[scanned] == '\n') {
                ++line;
                lineStart = scanned + 1;
            }
        }
        finding.Line = line;
        finding.Column = finding.Offset - lineStart + 1;
    }
}

}  // namespace

ScriptResult LintScript(std::string_view script, const OriginalFile* original, const LintOptions& options,
                        LintMemory* memory) {
    LintMemory own;
    LintMemory& storage = memory != nullptr ? *memory : own;
    if (original != nullptr) {
        DecompileInMemory(original->Bytes, original->Kind, options.AnsiShift, storage.OriginalText);
        // What the decompiler wrote, untouched: nothing to find, and the
        // commonest case in a workspace under translation.
        if (storage.OriginalText == script) {
            ScriptResult untouched;
            untouched.OriginalMessages = CountMessageMarkers(storage.OriginalText);
            return untouched;
        }
    }
    LintSubject subject(script, original, storage, options);
    for (const CheckFunction check : Checks) check(subject);
    ScriptResult result;
    result.Findings = std::move(subject.Findings());
    DropExplained(result.Findings);
    std::stable_sort(result.Findings.begin(), result.Findings.end(),
                     [](const Finding& a, const Finding& b) { return a.Offset < b.Offset; });
    Locate(script, result.Findings);
    for (const Finding& finding : result.Findings) (finding.Level == Severity::Error ? result.Errors : result.Warnings)++;
    if (const ParsedScript* originalScript = subject.Original()) {
        result.OriginalMessages = originalScript->Messages.size();
        for (const Message& message : subject.Script().Messages)
            if (!subject.Unchanged(message)) ++result.DifferingMessages;
    }
    return result;
}

}  // namespace scrivolt::lint
