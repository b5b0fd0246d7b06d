#pragma once
// The decompile batch: every message file in <workDir>/src and its folders
// becomes a script at the same place in <workDir>/txt (platform::WalkFolderTree;
// links to folders are named in the log and skipped). A script that exists
// with other bytes is first renamed to NAME.txt.bak, and the log says so. A
// missing working folder or src, and input/output errors, propagate to the
// caller (the host) after the host has been returned to idle.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "run_control/batch_host.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt {

// What a batch wrote: every script put in place (below txt, with "/"), and
// the messages among them that hold text, as the caller's `holdsText` tells
// (0 without it).
struct DecompileSummary {
    std::vector<std::string> Scripts;
    std::uint64_t TextMessages = 0;
};

void RunDecompileBatch(BatchHost& host, const std::filesystem::path& workDir);
// The same, saying what it wrote and counting with `holdsText`.
DecompileSummary RunCountedDecompileBatch(BatchHost& host, const std::filesystem::path& workDir,
                                          bool (*holdsText)(std::string_view messageText));
// The same with the files prepared on `jobs` threads; the log, the outputs
// and the failures are those of the one-by-one batch.
DecompileSummary RunDecompileBatchWithJobs(BatchHost& host, const std::filesystem::path& workDir, OrderedJobs jobs,
                                           bool (*holdsText)(std::string_view messageText) = nullptr);

}  // namespace scrivolt
