/*
 * Counts, script by script, how many messages of a working folder differ from their originals and
 * how many characters are left to translate. Scripts named as left out are dropped before they are
 * loaded. Each remaining one is loaded and counted into a ScriptStatus of its own, in the order
 * ChooseScripts gave.
 */
#include "po/translation_status.h"

#include <algorithm>

#include "lint/workspace_scripts.h"
#include "po/loaded_script.h"

namespace scrivolt::po {

std::vector<ScriptStatus> WorkspaceStatus(const std::filesystem::path& workDir, bool ansiShift) {
    return WorkspaceStatus(workDir, ansiShift, {});
}

std::vector<ScriptStatus> WorkspaceStatus(const std::filesystem::path& workDir, bool ansiShift,
                                          const std::vector<std::string>& leftOut) {
    std::vector<std::string> skipped = leftOut;
    // The binary search below needs sorted names, and the caller's list may come in any order.
    std::sort(skipped.begin(), skipped.end());
    const std::vector<lint::ChosenScript> chosen = lint::ChooseScripts(workDir, {});
    std::vector<ScriptStatus> result;
    result.reserve(chosen.size());
    LoadedScript loaded;
    for (const lint::ChosenScript& script : chosen) {
        if (std::binary_search(skipped.begin(), skipped.end(), script.Name)) continue;
        LoadScript(script, ansiShift, std::nullopt, loaded, false);
        ScriptStatus status;
        status.Name = script.Name;
        for (const PlacedMessage& message : loaded.Messages) {
            ++status.Figures.Messages;
            // A translated message adds no characters; an untranslated one is measured by its
            // original.
            if (message.Translated()) ++status.Figures.Translated;
            else status.Figures.UntranslatedCharacters += TextCharacters(*message.OriginalScript, *message.OriginalMessage);
        }
        result.push_back(std::move(status));
    }
    return result;
}

}  // namespace scrivolt::po
