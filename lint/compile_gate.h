#pragma once
// The lint in front of the compile: a script with an error is not compiled,
// so that a mistake never replaces a good message file in dst.
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "compiler/compile_batch.h"
#include "lint/lint_options.h"
#include "lint/lint_subject.h"
#include "lint/original_file.h"

namespace scrivolt::lint {

// Logs each script's findings in the lint's form for `options.For`; a script
// with an error is refused with one more line, "NAME.txt: есть ошибки, файл
// сообщений не записан". Warnings never stop a script. A script longer than
// the lint takes (MostScriptBytes) raises platform::FileError (EFBIG).
class LintGate final : public ScriptGate {
public:
    LintGate(const std::filesystem::path& workDir, const LintOptions& options, unsigned jobs);
    bool Admit(unsigned worker, std::string_view name, std::string_view script, platform::LogSink& log,
               FileReservation& reservation) override;
    // Of every script admitted or refused so far, the shown and the unshown alike.
    std::size_t Errors() const;
    std::size_t Warnings() const;

private:
    struct Tally {
        std::size_t Errors = 0;
        std::size_t Warnings = 0;
    };

    LintOptions options_;
    std::filesystem::path scripts_;  // <workDir>/txt
    OriginalFinder originals_;
    std::vector<LintMemory> memories_;  // one per worker, kept from script to script
    std::vector<Tally> tallies_;        // one per worker, so that no two threads share one
};

// The compile batch with every script linted first, with the host's setting.
CompileSummary RunLintedCompileBatch(BatchHost& host, const std::filesystem::path& workDir, OrderedJobs jobs,
                                     LintOptions options);

struct LintedCompileSummary {
    CompileSummary Compile;
    std::size_t Errors = 0;
    std::size_t Warnings = 0;
};
// The same, with the lint's counts over every script, for a host that sums them up.
LintedCompileSummary RunCountedLintedCompileBatch(BatchHost& host, const std::filesystem::path& workDir,
                                                  OrderedJobs jobs, LintOptions options);

}  // namespace scrivolt::lint
