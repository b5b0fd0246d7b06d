#pragma once
// The compile batch: every script in <workDir>/txt and its folders becomes a
// message file at the same place in <workDir>/dst (created when missing, its
// folders too). Input/output and conversion errors
// propagate to the caller (the host) after the host has been returned to idle;
// a conversion error names the script, the line and the column of the field.
#include <filesystem>
#include <string_view>

#include "run_control/batch_host.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt {

struct CompileSummary {
    // A script logged a count mismatch, or its output was too large to read
    // back, or the gate refused it, and its output was not written: the batch
    // ran to its end, but not cleanly.
    bool Irregular = false;
};

// Looks at each script before it is compiled, so that a script that would
// give the game a broken file never replaces the one in dst. Called on the
// worker that compiles the script, with the worker's number (below the
// batch's jobs) so that each worker may keep its own storage.
class ScriptGate {
public:
    virtual ~ScriptGate() = default;
    // Logs what it finds in `script` (the text of txt/`name`) and says whether
    // it may be compiled. What it holds beyond the script's count it asks of
    // `reservation` first.
    virtual bool Admit(unsigned worker, std::string_view name, std::string_view script, platform::LogSink& log,
                       FileReservation& reservation) = 0;
};

// The batch for a host that acts on how it went (the command line's exit code).
CompileSummary RunCompileBatchWithSummary(BatchHost& host, const std::filesystem::path& workDir);

// The same with the files prepared on `jobs` threads; the log, the outputs,
// the failures and the summary are those of the one-by-one batch. With a
// gate, a script it refuses is logged and skipped, its previous output kept.
CompileSummary RunCompileBatchWithJobs(BatchHost& host, const std::filesystem::path& workDir, OrderedJobs jobs,
                                       ScriptGate* gate = nullptr);
// The same for a host that only shows the log (the window).
void RunCompileBatch(BatchHost& host, const std::filesystem::path& workDir);

}  // namespace scrivolt
