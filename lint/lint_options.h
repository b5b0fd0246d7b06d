#pragma once
// What the lint is asked to check against, and for whom it words its advice.
#include <cstddef>
#include <optional>

namespace scrivolt::lint {

// The command line names the option "--ansi"; the window names its check box.
enum class Audience { CommandLine, Window };

struct LintOptions {
    bool AnsiShift = false;
    std::optional<std::size_t> MaxWidth;  // none: the widest original line of each block
    Audience For = Audience::CommandLine;
    // Threads that lint scripts at once; the findings come in the same order.
    unsigned Jobs = 1;
};

}  // namespace scrivolt::lint
