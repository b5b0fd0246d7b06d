/*
 * Decides which scripts of a working folder are handled and loads them one at a time.
 * ChooseScripts checks the folders, takes the names from a walk or from the caller, and gives each
 * its path and, if found, its original. It loads no script text; ReadChosenScript does that later,
 * into the caller's LintMemory, and also opens the way to the original.
 */
#include "lint/workspace_scripts.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/file_error.h"
#include "platform/folder_listing.h"
#include "platform/folder_tree.h"
#include "platform/input_file.h"
#include "platform/utf8_path.h"

namespace scrivolt::lint {

namespace {

// The whole script into `text`, whose storage is kept from file to file;
// one longer than the lint takes is not read at all.
void ReadScript(const std::filesystem::path& path, std::string& text) {
    platform::InputFile file(path);
    const std::uint64_t size = file.Size();
    // Tested before the resize, so an oversized file does not grow the buffer; a size of exactly
    // MostScriptBytes still passes.
    if (size > MostScriptBytes) throw platform::FileError("lint", path, EFBIG);
    text.resize(static_cast<std::size_t>(size));
    file.ReadExact(text.data(), text.size());
    file.Close();
}

}  // namespace

std::vector<ChosenScript> ChooseScripts(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                                        std::vector<std::string>* skippedLinks) {
    const std::filesystem::path scripts = workDir / "txt";
    const std::filesystem::path source = workDir / "src";
    // Checked first, so a missing folder is reported as such and not taken for one without
    // scripts.
    platform::RequireFolder(workDir);
    platform::RequireFolder(scripts);
    // In the walk's order, or by name when named, so that findings come by script.
    std::vector<std::string> chosen;
    if (names.empty()) {
        platform::FolderTree tree = platform::WalkFolderTree(scripts);
        chosen = platform::TreeMatches(tree, "*.txt");
        if (skippedLinks != nullptr) *skippedLinks = std::move(tree.Links);
    } else {
        chosen = names;
        // Sorting also brings duplicates together, as std::unique drops only neighbours: b, a, b
        // becomes a, b.
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    }
    const OriginalFinder originals(source);
    std::vector<ChosenScript> result;
    result.reserve(chosen.size());
    for (std::string& name : chosen) {
        ChosenScript script;
        script.Path = platform::PathInTree(scripts, name);
        script.Original = originals.Find(name);
        // Moved last, because the path and the original are both looked up by `name`.
        script.Name = std::move(name);
        result.push_back(std::move(script));
    }
    return result;
}

std::optional<OriginalFile> ReadChosenScript(const ChosenScript& script, LintMemory& memory) {
    ReadScript(script.Path, memory.ScriptText);
    // The script's text is already loaded here; an empty result only means there is no original to
    // compare with.
    if (!script.Original) return std::nullopt;
    return OriginalFile(script.Original->Path, script.Original->Kind);
}

}  // namespace scrivolt::lint
