/*
 * Lints each script ahead of its compile and turns away those with errors. The batch functions at
 * the end build one gate for the work directory and hand it to the compile batch, which goes
 * through Admit for its verdicts. Admit works in the slots of the worker it is given, so workers
 * share no lint memory or counter and take no lock here. The totals are summed from those slots
 * once the batch has returned.
 */
#include "lint/compile_gate.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <string>

#include "lint/report_text.h"
#include "lint/script_lint.h"
#include "lint/workspace_scripts.h"
#include "lint/workspace_lint.h"
#include "platform/file_error.h"
#include "platform/utf8_path.h"
#include "run_control/memory_budget.h"

namespace scrivolt::lint {

// Zero jobs still gives one slot, so worker 0 has a place; a worker number must stay below max(1,
// jobs), as Admit indexes unchecked.
LintGate::LintGate(const std::filesystem::path& workDir, const LintOptions& options, unsigned jobs)
    : options_(options), scripts_(workDir / "txt"), originals_(workDir / "src"),
      memories_(std::max(1u, jobs)),
      tallies_(std::max(1u, jobs)) {}

bool LintGate::Admit(unsigned worker, std::string_view name, std::string_view script, platform::LogSink& log,
                     FileReservation& reservation) {
    // Thrown before the lint starts, so an oversized script adds nothing to the log or the
    // tallies.
    if (script.size() > MostScriptBytes)
        throw platform::FileError("lint", scripts_ / platform::PathFromUtf8(std::string(name)), EFBIG);
    LintMemory& memory = memories_[worker];
    const std::optional<OriginalFile> original = originals_.Original(name);
    // Declared outside the braces so that the result outlives the loan, which ends before the
    // memory may be swapped out below.
    std::optional<ScriptResult> linted;
    {
        const ReservationLoan loan(memory, reservation);
        linted.emplace(LintScript(script, original ? &*original : nullptr, options_, &memory));
    }
    const ScriptResult& result = *linted;
    const std::vector<std::string> lines = options_.For == Audience::Window ? ScriptWindowLines(name, result)
                                                                             : ScriptCommandLineLines(name, result);
    for (const std::string& line : lines) log.AppendLine(line);
    tallies_[worker].Errors += result.Errors;
    tallies_[worker].Warnings += result.Warnings;
    // A large script's memory goes with it, also that of a script whose
    // original's text grew large: kept, it would be held on every job.
    // Swapped out, as a string moved onto keeps its room.
    const std::uint64_t cost = std::max<std::uint64_t>(LintBytesPerScriptByte * script.size(), reservation.Cost());
    if (!MemoryBudget::KeepsRooms(cost)) {
        LintMemory spent;
        std::swap(memory, spent);
    }
    if (result.Errors == 0) return true;
    log.AppendLine(std::string(name) + ": есть ошибки, файл сообщений не записан");
    return false;
}

// Reads the tallies without a lock, so call it when no worker is inside Admit. Tallies of 2, 0 and
// 3 give 5.
std::size_t LintGate::Errors() const {
    std::size_t total = 0;
    for (const Tally& tally : tallies_) total += tally.Errors;
    return total;
}

std::size_t LintGate::Warnings() const {
    std::size_t total = 0;
    for (const Tally& tally : tallies_) total += tally.Warnings;
    return total;
}

CompileSummary RunLintedCompileBatch(BatchHost& host, const std::filesystem::path& workDir, OrderedJobs jobs,
                                     LintOptions options) {
    return RunCountedLintedCompileBatch(host, workDir, jobs, options).Compile;
}

LintedCompileSummary RunCountedLintedCompileBatch(BatchHost& host, const std::filesystem::path& workDir,
                                                  OrderedJobs jobs, LintOptions options) {
    // Overwrites whatever the caller set, and must come before the gate is built, since the gate
    // keeps its own copy of the options.
    options.AnsiShift = host.AnsiShift();
    LintGate gate(workDir, options, jobs.Jobs);
    LintedCompileSummary summary;
    summary.Compile = RunCompileBatchWithJobs(host, workDir, jobs, &gate);
    summary.Errors = gate.Errors();
    summary.Warnings = gate.Warnings();
    return summary;
}

}  // namespace scrivolt::lint
