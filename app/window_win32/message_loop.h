#pragma once
// The program's message loop over the main window.
#include "app/window_win32/form_main.h"

namespace scrivolt::win32 {

// Runs until WM_QUIT, or until the pump between a batch's files has met it;
// returns the exit code that WM_QUIT carries.
int RunMessageLoop(TFormMain& form);

}  // namespace scrivolt::win32
