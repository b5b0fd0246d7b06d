/*
 * Passes queued messages to the form until WM_QUIT is met here or by the form's own pump; a
 * failing GetMessageW gives 1.
 */
#include "app/window_win32/message_loop.h"

namespace scrivolt::win32 {

int RunMessageLoop(TFormMain& form) {
    MSG message{};
    while (!form.Terminated()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 1;
        form.DispatchQueuedMessage(message);
    }
    return form.ExitCode();
}

}  // namespace scrivolt::win32
