#include "po/translation_status.h"

#include "lint/workspace_scripts.h"
#include "po/loaded_script.h"

namespace scrivolt::po {

std::vector<ScriptStatus> WorkspaceStatus(const std::filesystem::path& workDir, bool ansiShift) {
    const std::vector<lint::ChosenScript> chosen = lint::ChooseScripts(workDir, {});
    std::vector<ScriptStatus> result;
    result.reserve(chosen.size());
    LoadedScript loaded;
    for (const lint::ChosenScript& script : chosen) {
        LoadScript(script, ansiShift, std::nullopt, loaded, false);
        ScriptStatus status;
        status.Name = script.Name;
        for (const PlacedMessage& message : loaded.Messages) {
            ++status.Figures.Messages;
            if (message.Translated()) ++status.Figures.Translated;
            else status.Figures.UntranslatedCharacters += TextCharacters(*message.OriginalScript, *message.OriginalMessage);
        }
        result.push_back(std::move(status));
    }
    return result;
}

}  // namespace scrivolt::po
