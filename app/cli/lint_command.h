#pragma once
// "scrivolt-cli lint": the findings of every script, one line each, then the
// summary. Writes no file.
#include "app/cli/command_line.h"
#include "platform/standard_stream.h"

namespace scrivolt {

// The exit status: 0 without errors, 1 with an error (or, with --werror, a
// warning), 2 when a folder or file cannot be read; that reason goes to `errors`.
int RunLintCommand(const CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors);

}  // namespace scrivolt
