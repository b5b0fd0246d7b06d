#include "po/loaded_script.h"

namespace scrivolt::po {

void LoadScript(const lint::ChosenScript& chosen, bool ansiShift, std::optional<std::size_t> maxWidth,
                LoadedScript& into) {
    lint::LintMemory& memory = into.Memory;
    const std::optional<lint::OriginalFile> original = lint::ReadChosenScript(chosen, memory);
    into.HasOriginal = original.has_value();
    lint::ParseScriptInto(memory.ScriptText, memory.Script, false);
    if (original) {
        original->Decompile(ansiShift, memory.OriginalText);
        lint::ParseScriptInto(memory.OriginalText, memory.Original, false);
    }
    into.Name = CatalogName(chosen.Name);
    into.Messages = PlaceMessages(into.Name, memory.Script, original ? &memory.Original : nullptr, maxWidth);
}

}  // namespace scrivolt::po
