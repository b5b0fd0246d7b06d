#pragma once
// Lints one script: every check, the findings that another finding already
// explains left out, the rest sorted by place.
#include <cstddef>
#include <string_view>
#include <vector>

#include "lint/finding.h"
#include "lint/lint_options.h"
#include "lint/lint_subject.h"

namespace scrivolt::lint {

// Findings of one check past the first ShownPerCheck, counted but not kept.
struct NotShownFindings {
    std::string_view Check;
    std::size_t Count = 0;
};

struct ScriptResult {
    std::vector<Finding> Findings;  // by place, each with its line and column; at most ShownPerCheck of a check
    std::vector<NotShownFindings> NotShown;  // by check, in the order the checks run
    std::size_t Errors = 0;                  // of every finding, shown or not
    std::size_t Warnings = 0;
    std::size_t OriginalMessages = 0;   // messages of the original, 0 without one
    std::size_t DifferingMessages = 0;  // of the script's messages, those not as in the original
};

// `original` may be null: the checks that compare then have nothing to say.
// `memory`, when given, lends its storage (and may hold the script itself).
ScriptResult LintScript(std::string_view script, const OriginalFile* original, const LintOptions& options,
                        LintMemory* memory = nullptr);

}  // namespace scrivolt::lint
