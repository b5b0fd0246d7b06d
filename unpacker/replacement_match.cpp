#include "unpacker/replacement_match.h"

#include "unpacker/entry_name.h"

namespace crateling {

namespace {

// The name as a path inside FILES_DIR: its folders and file joined with "/",
// "." and empty components left out as extraction leaves them out. Empty for
// a name that names a folder.
std::string PathKey(const EntryPath& path) {
    if (NamesAFolder(path)) return {};
    std::string key;
    for (const auto& folder : path.Folders) {
        key += folder;
        key += '/';
    }
    return key + path.File;
}

}  // namespace

ReplacementIndex::ReplacementIndex(const std::vector<std::string_view>& entryNames) : entryCount_(entryNames.size()) {
    for (std::size_t entry = 0; entry < entryNames.size(); ++entry) {
        const std::string_view name = entryNames[entry];
        if (name.empty()) continue;
        const EntryPath path = SplitEntryName(name);
        const bool safe = IsSafeEntryName(name) && !NamesAFolder(path);
        // Unsafe names count for the ending too, so that a flat file never
        // picks one entry of several that share it.
        Ending& ending = byLastComponent_[path.File];
        ++ending.Entries;
        ending.Replaceable = safe && ending.Entries == 1 ? std::optional(entry) : std::nullopt;
        if (safe) byPath_[PathKey(path)].push_back(entry);
    }
}

bool ReplacementIndex::MayReplace(const std::string& path) const {
    if (byPath_.contains(path)) return true;
    if (path.find('/') != std::string::npos) return false;
    const auto ending = byLastComponent_.find(path);
    return ending != byLastComponent_.end() && ending->second.Replaceable.has_value();
}

ReplacementMatch ReplacementIndex::Match(const std::vector<FoundFile>& files) const {
    ReplacementMatch match;
    match.FileOfEntry.resize(entryCount_);
    match.Verdicts.resize(files.size(), FileVerdict::NotInArchive);
    // Flat files wait until every file matched by its path has its entries.
    std::vector<std::pair<std::size_t, std::size_t>> flat;  // file, entry
    for (std::size_t file = 0; file < files.size(); ++file) {
        const FoundFile& found = files[file];
        if (!found.Regular) {
            match.Verdicts[file] = FileVerdict::NotARegularFile;
            continue;
        }
        if (const auto exact = byPath_.find(found.Path); exact != byPath_.end()) {
            for (const std::size_t entry : exact->second) match.FileOfEntry[entry] = file;
            match.Verdicts[file] = FileVerdict::Replaces;
            continue;
        }
        if (found.Path.find('/') != std::string::npos) continue;
        const auto ending = byLastComponent_.find(found.Path);
        if (ending == byLastComponent_.end()) continue;
        if (ending->second.Entries > 1) {
            match.Verdicts[file] = FileVerdict::SeveralEntries;
        } else if (ending->second.Replaceable) {
            flat.emplace_back(file, *ending->second.Replaceable);
        }
    }
    for (const auto& [file, entry] : flat) {
        if (match.FileOfEntry[entry]) {
            match.Verdicts[file] = FileVerdict::EntryTakenByPath;
            continue;
        }
        match.FileOfEntry[entry] = file;
        match.Verdicts[file] = FileVerdict::Replaces;
    }
    return match;
}

std::string IgnoredLine(const FoundFile& file, FileVerdict verdict) {
    const std::string name = PrintableName(file.Path);
    switch (verdict) {
        case FileVerdict::Replaces: return {};
        case FileVerdict::NotInArchive: return name + " - not in the archive, ignored!";
        case FileVerdict::SeveralEntries: return name + " - matches several entries, ignored!";
        case FileVerdict::NotARegularFile: return name + " - not a regular file, ignored!";
        case FileVerdict::EntryTakenByPath: return name + " - another file replaces its entry, ignored!";
    }
    return {};
}

}  // namespace crateling
