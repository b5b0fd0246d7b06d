// Interrupts on Windows: a console control event (Ctrl+C, Ctrl+Break, the
// console closed, a logoff, a shutdown) runs this handler on a thread of its
// own. It deletes every registered temporary and lets the default handler end
// the process; for the console's close, logoff and shutdown the system ends it
// too once the handler returns. The temporaries are opened with
// FILE_SHARE_DELETE, so a file still open is deleted when the process's
// handles close.
#include <windows.h>

#include "platform/interrupt_cleanup.h"
#include "platform/interrupt_registry.h"

namespace platform {

namespace {

BOOL WINAPI RemoveTemporaries(DWORD) {
    interrupt_registry::StopCreations();
    interrupt_registry::ForEachRegistered([](const wchar_t* path) { (void)::DeleteFileW(path); });
    return FALSE;
}

bool Install() { return ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE) != 0; }

}  // namespace

void RemoveTemporariesOnInterrupt() {
    [[maybe_unused]] static const bool installed = Install();
}

}  // namespace platform
