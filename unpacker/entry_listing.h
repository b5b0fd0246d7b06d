#pragma once
// crateling list: every entry of msg.arc, one line each with CR LF and no
// banner: index, offset, size (decimal) and name, separated by tabs. The name
// is printed as extraction prints it (control bytes, tabs among them, as \xHH).
#include "unpacker/console.h"

namespace crateling {

// Prints the lines to `console` and returns the exit code, as extraction's:
// the named failures and run-time errors print their one line. Without an
// arc.arc the entries are listed all the same, with empty names, and `error`
// says why.
int RunList(const Console& console, const Console& error);

}  // namespace crateling
