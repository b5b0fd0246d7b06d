/*
 * Lints the chosen scripts on several threads and gathers the results into one WorkspaceLint.
 * ChooseScripts supplies the list, FileCosts gets a cost for each script, and RunOrderedJobs runs
 * two lambdas: one reads and lints a script in its worker's LintMemory, the other appends the
 * finished result to Scripts. The totals are not stored but summed from Scripts at each call.
 * LintCompiledScripts is the same run with options set for the window, returned as lines.
 */
#include "lint/workspace_lint.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "lint/report_text.h"
#include "lint/workspace_scripts.h"
#include "run_control/memory_budget.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt::lint {

namespace {

// `count` picks the figure to add from each result; with no scripts the total is 0.
template <typename Count>
std::size_t Sum(const std::vector<ScriptLint>& scripts, Count count) {
    std::size_t total = 0;
    for (const ScriptLint& script : scripts) total += count(script.Result);
    return total;
}

}  // namespace

std::size_t WorkspaceLint::Errors() const { return Sum(Scripts, [](const ScriptResult& r) { return r.Errors; }); }
std::size_t WorkspaceLint::Warnings() const { return Sum(Scripts, [](const ScriptResult& r) { return r.Warnings; }); }
std::size_t WorkspaceLint::OriginalMessages() const {
    return Sum(Scripts, [](const ScriptResult& r) { return r.OriginalMessages; });
}
std::size_t WorkspaceLint::DifferingMessages() const {
    return Sum(Scripts, [](const ScriptResult& r) { return r.DifferingMessages; });
}

WorkspaceLint LintWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                            const LintOptions& options) {
    WorkspaceLint lint;
    // SkippedLinks is filled only when `names` is empty, since named scripts need no walk.
    const std::vector<ChosenScript> chosen = ChooseScripts(workDir, names, &lint.SkippedLinks);
    FileCosts costs;
    for (const ChosenScript& script : chosen) costs.Add(script.Path, LintBytesPerScriptByte);
    // Each thread's memory is kept from script to script.
    std::vector<LintMemory> memories(std::max(1u, options.Jobs));
    platform::SilentLog noLog;
    RunOrderedJobs<ScriptLint>(
        chosen.size(), OrderedJobs{options.Jobs}, noLog, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink&, unsigned worker, FileReservation& reservation) {
            const ChosenScript& script = chosen[i];
            // Chosen by worker, not by script, so that jobs running at once do not share buffers.
            LintMemory& memory = memories[worker];
            // Declared outside the block so that the result outlives the loan, which must end
            // before the memory is swapped out below.
            std::optional<ScriptLint> linted;
            {
                const ReservationLoan loan(memory, reservation);
                // Fills memory.ScriptText, so it has to come before LintScript. Without an
                // original, the lint gets a null pointer.
                const std::optional<OriginalFile> original = ReadChosenScript(script, memory);
                linted = ScriptLint{script.Name,
                                    LintScript(memory.ScriptText, original ? &*original : nullptr, options, &memory)};
            }
            // A large script's memory goes with it, also that of a script
            // whose original's text grew large: kept, it would be held on
            // every job. Swapped out, as a string moved onto keeps its room.
            if (!MemoryBudget::KeepsRooms(reservation.Cost())) {
                LintMemory spent;
                std::swap(memory, spent);
            }
            // The explicit move is needed: `*linted` is not a plain local, so returning it would
            // copy the result.
            return std::move(*linted);
        },
        [&](std::size_t, ScriptLint& script) { lint.Scripts.push_back(std::move(script)); }, &costs);
    return lint;
}

std::vector<std::string> LintCompiledScripts(const std::filesystem::path& workDir,
                                             const std::vector<std::string>& scripts, bool ansiShift) {
    LintOptions options;
    options.AnsiShift = ansiShift;
    options.For = Audience::Window;
    return WindowLines(LintWorkspace(workDir, scripts, options));
}

}  // namespace scrivolt::lint
