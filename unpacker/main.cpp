// crateling: unpacks msg.arc in the current directory under the names that
// arc.arc gives its entries. Takes no arguments.
#include <cstdio>

#include "unpacker/console.h"
#include "unpacker/extraction.h"

int main() {
    const crateling::Console console(stdout);
    const int exitCode = crateling::RunCrateling(console);
    std::fflush(stdout);
    return exitCode;
}
