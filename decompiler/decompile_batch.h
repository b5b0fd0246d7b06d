#pragma once
// The decompile batch: every message file in <workDir>/src and its folders
// becomes a script at the same place in <workDir>/txt (platform::WalkFolderTree;
// links to folders are named in the log and skipped). A script that exists
// with other bytes is first renamed to NAME.txt.bak, and the log says so. A
// missing working folder or src, and input/output errors, propagate to the
// caller (the host) after the host has been returned to idle.
#include <filesystem>

#include "run_control/batch_host.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt {

void RunDecompileBatch(BatchHost& host, const std::filesystem::path& workDir);
// The same with the files prepared on `jobs` threads; the log, the outputs
// and the failures are those of the one-by-one batch.
void RunDecompileBatchWithJobs(BatchHost& host, const std::filesystem::path& workDir, OrderedJobs jobs);

}  // namespace scrivolt
