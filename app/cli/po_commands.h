#pragma once
// "scrivolt-cli export", "import" and "status": the scripts' messages as PO
// files for translation tools, their translations taken back, and how far
// the translation has come.
#include "app/cli/command_line.h"
#include "platform/standard_stream.h"

namespace scrivolt {

// 0 when every file was written; 2 when a file cannot be read or written.
int RunExportCommand(const CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors);
// As lint's: 0 without errors, 1 with an import or lint error, 2 when a file
// cannot be read or written or a PO file is not well formed (nothing written then).
int RunImportCommand(const CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors);
// 0, or 2 when a file cannot be read.
int RunStatusCommand(const CommandLine& line, platform::StandardStream& output, platform::StandardStream& errors);

}  // namespace scrivolt
