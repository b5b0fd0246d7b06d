#pragma once
// The decompile batch: every message file in <workDir>/src becomes a script in
// <workDir>/txt. Input/output errors propagate to the caller (the host) after
// the host has been returned to idle.
#include <filesystem>

#include "run_control/batch_host.h"

namespace scrivolt {

void RunDecompileBatch(BatchHost& host, const std::filesystem::path& workDir);

}  // namespace scrivolt
