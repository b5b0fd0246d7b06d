// Interrupts on POSIX: the handler unlinks every registered temporary, then
// raises the signal again with its default action, so that the program ends
// as it would have (a shell sees "killed by SIGINT", a pipe's writer dies).
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/interrupt_cleanup.h"
#include "platform/interrupt_registry.h"

namespace platform {

namespace {

// SIGHUP: the terminal was closed, as a window closed on its command line.
constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGPIPE, SIGHUP};

extern "C" void RemoveTemporariesAndEnd(int signalNumber) {
    const int savedErrno = errno;
    interrupt_registry::StopCreations();
    interrupt_registry::ForEachRegistered([](const char* path) { (void)::unlink(path); });
    // SA_RESETHAND has restored the default action; it takes effect at once or
    // when this handler returns.
    (void)::raise(signalNumber);
    errno = savedErrno;
}

bool Install() {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // One cleanup at a time: the other signals wait until the first has ended the program.
    for (const int signalNumber : HandledSignals) sigaddset(&action.sa_mask, signalNumber);
    for (const int signalNumber : HandledSignals) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0) continue;
        if (previous.sa_handler == SIG_IGN) continue;
        (void)::sigaction(signalNumber, &action, nullptr);
    }
    return true;
}

}  // namespace

void RemoveTemporariesOnInterrupt() {
    [[maybe_unused]] static const bool installed = Install();
}

}  // namespace platform
