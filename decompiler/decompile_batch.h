#pragma once
// The decompile batch: every message file in <workDir>/src becomes a script in
// <workDir>/txt. A script that exists with other bytes is first renamed to
// NAME.txt.bak, and the log says so. A missing working folder or src, and
// input/output errors, propagate to the caller (the host) after the host has
// been returned to idle.
#include <filesystem>

#include "run_control/batch_host.h"

namespace scrivolt {

void RunDecompileBatch(BatchHost& host, const std::filesystem::path& workDir);

}  // namespace scrivolt
