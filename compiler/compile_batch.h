#pragma once
// The compile batch: every script in <workDir>/txt becomes a message file in
// <workDir>/dst. Input/output and conversion errors propagate to the caller
// (the host) after the host has been returned to idle.
#include <filesystem>

#include "run_control/batch_host.h"

namespace scrivolt {

void RunCompileBatch(BatchHost& host, const std::filesystem::path& workDir);

}  // namespace scrivolt
