/*
 * Formats a failure's line once, at construction, with the same low eight bits that ErrorNumber()
 * returns.
 */
#include "unpacker/failure.h"

#include <cerrno>
#include <cstdio>

namespace crateling {

RuntimeFailure::RuntimeFailure(int errorNumber, FailurePoint point)
    : std::runtime_error(RuntimeErrorLine(errorNumber, point)), errorNumber_(errorNumber & 0xFF), point_(point) {}

void ThrowSystemFailure(FailurePoint point) { throw RuntimeFailure(errno, point); }

std::string RuntimeErrorLine(int errorNumber, FailurePoint point) {
    // The text takes 14 + 3 + 4 + 8 characters, 30 bytes with its terminator.
    char line[40];
    std::snprintf(line, sizeof line, "Runtime error %3d at %08X", errorNumber & 0xFF,
                  static_cast<unsigned>(point));
    return line;
}

}  // namespace crateling
