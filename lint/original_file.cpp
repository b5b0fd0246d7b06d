#include "lint/original_file.h"

#include <algorithm>

#include "platform/folder_search.h"
#include "platform/utf8_path.h"

namespace scrivolt::lint {

namespace {

constexpr std::string_view ScriptSuffix = ".txt";

std::optional<MessageFileKind> KindOf(std::string_view name) {
    // The decompile batch's patterns.
    if (platform::MatchesWildcard("message_*.bin", name)) return MessageFileKind::BinContainer;
    if (platform::MatchesWildcard("*.mes", name)) return MessageFileKind::MesBlock;
    return std::nullopt;
}

}  // namespace

OriginalFinder::OriginalFinder(std::filesystem::path source)
    : source_(std::move(source)), names_(platform::FindMatches(source_, "*")) {}

std::optional<OriginalPlace> OriginalFinder::Find(std::string_view scriptName) const {
    if (scriptName.size() <= ScriptSuffix.size()) return std::nullopt;
    const std::string_view name = scriptName.substr(0, scriptName.size() - ScriptSuffix.size());
    const auto kind = KindOf(name);
    if (!kind || !std::binary_search(names_.begin(), names_.end(), name)) return std::nullopt;
    return OriginalPlace{source_ / platform::PathFromUtf8(std::string(name)), *kind};
}

std::optional<OriginalFile> OriginalFinder::Original(std::string_view scriptName) const {
    std::optional<OriginalPlace> place = Find(scriptName);
    if (!place) return std::nullopt;
    return OriginalFile(std::move(place->Path), place->Kind);
}

void OriginalFile::Decompile(bool ansiShift, std::string& script) const {
    if (path_.empty()) DecompileInMemory(bytes_, kind_, ansiShift, script);
    else DecompileFile(path_, kind_, ansiShift, script);
}

}  // namespace scrivolt::lint
