#include "po/loaded_script.h"

namespace scrivolt::po {

void LoadScript(const lint::ChosenScript& chosen, bool ansiShift, std::optional<std::size_t> maxWidth,
                LoadedScript& into, bool widths) {
    lint::LintMemory& memory = into.Memory;
    const std::optional<lint::OriginalFile> original = lint::ReadChosenScript(chosen, memory);
    into.HasOriginal = original.has_value();
    lint::ParseScriptInto(memory.ScriptText, memory.Script, false);
    if (original) original->Decompile(ansiShift, memory.OriginalText);
    // A script as its original was decompiled is its own original, message
    // for message: it need not be parsed twice.
    const bool asOriginal = original && memory.OriginalText == memory.ScriptText;
    if (original && !asOriginal) lint::ParseScriptInto(memory.OriginalText, memory.Original, false);
    into.Name = CatalogName(chosen.Name);
    into.Messages =
        PlaceMessages(into.Name, memory.Script, original && !asOriginal ? &memory.Original : nullptr, maxWidth, widths);
}

}  // namespace scrivolt::po
