#pragma once
// The compile batch: every script in <workDir>/txt becomes a message file in
// <workDir>/dst (created when missing). Input/output and conversion errors
// propagate to the caller (the host) after the host has been returned to idle;
// a conversion error names the script, the line and the column of the field.
#include <filesystem>

#include "run_control/batch_host.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt {

struct CompileSummary {
    // A script logged a count mismatch, or its output was too large to read
    // back and was not written: the batch ran to its end, but not cleanly.
    bool Irregular = false;
};

// The batch for a host that acts on how it went (the command line's exit code).
CompileSummary RunCompileBatchWithSummary(BatchHost& host, const std::filesystem::path& workDir);

// The same with the files prepared on `jobs` threads; the log, the outputs,
// the failures and the summary are those of the one-by-one batch.
CompileSummary RunCompileBatchWithJobs(BatchHost& host, const std::filesystem::path& workDir, OrderedJobs jobs);
// The same for a host that only shows the log (the window).
void RunCompileBatch(BatchHost& host, const std::filesystem::path& workDir);

}  // namespace scrivolt
