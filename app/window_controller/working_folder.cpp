/*
 * Splits finding the folder into two steps: StartingFolder reads the disk into a FolderFacts, and
 * ChooseWorkingFolder decides from those facts alone, without touching the disk.
 */
#include "app/window_controller/working_folder.h"

#include "platform/file_error.h"
#include "platform/folder_listing.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"

namespace scrivolt {

std::filesystem::path ChooseWorkingFolder(const FolderFacts& facts) {
    // An argument wins even if it names no folder, while the remembered one counts only after
    // passing IsFolder.
    if (facts.Argument) return *facts.Argument;
    if (facts.CurrentHoldsWork) return facts.Current;
    if (facts.Remembered && facts.RememberedIsFolder) return *facts.Remembered;
    return facts.Current;
}

bool IsFolder(const std::filesystem::path& path) noexcept {
    try {
        platform::RequireFolder(path);
        return true;
    } catch (...) {
        return false;
    }
}

std::filesystem::path StartingFolder(const std::optional<std::filesystem::path>& argument,
                                     const std::optional<std::filesystem::path>& remembered) {
    FolderFacts facts;
    if (argument) facts.Argument = platform::FullPath(*argument);
    facts.Current = platform::FullPath(".");
    facts.CurrentHoldsWork = IsFolder(facts.Current / "src") || IsFolder(facts.Current / "txt");
    if (remembered) {
        facts.Remembered = platform::FullPath(*remembered);
        facts.RememberedIsFolder = IsFolder(*facts.Remembered);
    }
    return ChooseWorkingFolder(facts);
}

std::string FolderText(const std::filesystem::path& folder) { return platform::PathToUtf8(folder.lexically_normal().make_preferred()); }

}  // namespace scrivolt
