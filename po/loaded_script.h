#pragma once
// A script of the workspace read with its original decompiled in memory, as
// export, import and the status all take it.
#include <optional>
#include <string>
#include <vector>

#include "lint/lint_subject.h"
#include "lint/workspace_scripts.h"
#include "po/script_messages.h"

namespace scrivolt::po {

struct LoadedScript {
    lint::LintMemory Memory;  // the script's and the original's text and parse, kept from script to script
    bool HasOriginal = false;
    std::string Name;  // as the PO names it: "dialog.mes"
    std::vector<PlacedMessage> Messages;
};

// Reads `chosen` and its original (decompiled with `ansiShift`) into `into`,
// whose storage is reused; the widths are measured only when `widths` is
// set. A file that cannot be read raises platform::FileError.
void LoadScript(const lint::ChosenScript& chosen, bool ansiShift, std::optional<std::size_t> maxWidth,
                LoadedScript& into, bool widths = true);

}  // namespace scrivolt::po
