#pragma once
// The window's lint without a compile, and the mending of what the lint's fix
// can mend, both as batches with the folder's settings and the box's setting.
#include <filesystem>
#include <string>
#include <vector>

#include "lint/lint_options.h"
#include "run_control/batch_host.h"

namespace scrivolt {

// The lint's options as the window's check and compile take them: the box's
// setting, the folder's max-width, the window's form of the findings. Says
// first when the box differs from the setting the folder records.
lint::LintOptions WindowLintOptions(BatchHost& host, const std::filesystem::path& workDir);

// Lints every script of <workDir>/txt, stopping before the next script when
// cancelled. Logs "Проверка: …", the findings in the window's form and the
// same summary again after them, so that it is in view at the end. Returns
// the scripts the fix would change, each named in the log with what would
// change and that the old script is kept as NAME.txt.bak.
std::vector<std::string> RunCheckBatch(BatchHost& host, const std::filesystem::path& workDir);

// Mends `scripts` as the lint's fix does, each as it is on disk now (a script
// no longer in txt is passed over, one with nothing left to mend is not
// touched), keeping each one changed as NAME.txt.bak.
void RunFixBatch(BatchHost& host, const std::filesystem::path& workDir, const std::vector<std::string>& scripts);

}  // namespace scrivolt
