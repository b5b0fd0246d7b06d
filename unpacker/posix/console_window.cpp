// On POSIX a terminal outlives the programs it runs: there is no window of
// Crateling's own to keep open, so no process count is given and it never waits.
#include <unistd.h>

#include "unpacker/console_window.h"

namespace crateling {

ConsoleFacts QueryConsole() noexcept {
    return {::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1, 0};
}

}  // namespace crateling
