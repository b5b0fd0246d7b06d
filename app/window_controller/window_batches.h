#pragma once
// The batches the window runs: the decompile, and the compile with the lint
// in front of every script, both with the folder's settings.
#include "app/window_controller/main_window_controller.h"

namespace scrivolt {

BatchFunctions WindowBatches();

}  // namespace scrivolt
