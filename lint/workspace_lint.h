#pragma once
// Lints the scripts of a working folder against the message files of its src
// folder. Reads only.
#include <filesystem>
#include <string>
#include <vector>

#include "lint/lint_options.h"
#include "lint/script_lint.h"

namespace scrivolt::lint {

// A script's memory in bytes per byte of the script, as the lint holds the
// script, its original's and their parsed forms: what the batches budget for it.
inline constexpr unsigned LintBytesPerScriptByte = 3;

struct ScriptLint {
    std::string Name;  // below txt, relative with "/", UTF-8
    ScriptResult Result;
};

struct WorkspaceLint {
    std::vector<ScriptLint> Scripts;
    std::vector<std::string> SkippedLinks;  // links to folders below txt, not walked
    std::size_t Errors() const;
    std::size_t Warnings() const;
    std::size_t OriginalMessages() const;
    std::size_t DifferingMessages() const;
};

// The scripts `names` of <workDir>/txt, or all "*.txt" there and in its
// folders when `names` is empty, each once, in ChooseScripts' order. A
// script's original is the file at the same place below <workDir>/src named
// as the script less ".txt", when it is a file the decompile batch takes
// ("*.mes" or "message_*.bin"). A missing working
// folder or txt, or a script that cannot be read, raises platform::FileError.
WorkspaceLint LintWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                            const LintOptions& options);

}  // namespace scrivolt::lint
