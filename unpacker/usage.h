#pragma once
// Crateling's arguments: none to extract; "list";
// "pack [--archive DIR] FILES_DIR OUT_DIR";
// or one that asks for help or the version. Anything else is a usage error,
// and nothing is read or written.
#include <string>
#include <vector>

#include "unpacker/console.h"

namespace crateling {

inline constexpr int ExitUsage = 2;

// Handles a non-empty argument list and returns the exit code.
int RunOption(const std::vector<std::string>& arguments, const Console& output, const Console& error);

}  // namespace crateling
