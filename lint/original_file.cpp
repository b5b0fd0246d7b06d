#include "lint/original_file.h"

#include <algorithm>

#include "platform/folder_search.h"
#include "platform/input_file.h"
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

std::optional<OriginalFile> OriginalFinder::Read(std::string_view scriptName, std::vector<std::uint8_t>& bytes) const {
    if (scriptName.size() <= ScriptSuffix.size()) return std::nullopt;
    const std::string_view name = scriptName.substr(0, scriptName.size() - ScriptSuffix.size());
    const auto kind = KindOf(name);
    if (!kind || !std::binary_search(names_.begin(), names_.end(), name)) return std::nullopt;
    platform::InputFile file(source_ / platform::PathFromUtf8(std::string(name)));
    bytes.resize(static_cast<std::size_t>(file.Size()));
    file.ReadExact(bytes.data(), bytes.size());
    file.Close();
    return OriginalFile{bytes, *kind};
}

}  // namespace scrivolt::lint
