#pragma once
// How far the translation of a working folder has come, script by script.
#include <filesystem>
#include <string>
#include <vector>

#include "po/status_text.h"

namespace scrivolt::po {

struct ScriptStatus {
    std::string Name;  // in txt
    TranslationFigures Figures;
};

// Every script of <workDir>/txt, by name, counted as export writes it: a
// message translated is one that differs from its original. A missing
// working folder or txt, or a file that cannot be read, raises platform::FileError.
std::vector<ScriptStatus> WorkspaceStatus(const std::filesystem::path& workDir, bool ansiShift);
// The same without the scripts named in `leftOut` (below txt, with "/").
std::vector<ScriptStatus> WorkspaceStatus(const std::filesystem::path& workDir, bool ansiShift,
                                          const std::vector<std::string>& leftOut);

}  // namespace scrivolt::po
