/*
 * Pairs files found in a folder with archive entries through sorted keys and binary search. The
 * constructor builds two indexes once, one by whole path and one by last component. Match looks
 * each regular file up by path first and falls back to the last component only for a file that
 * lies in no folder. Such fallback matches are settled after every path match, so which of the two
 * wins does not depend on the order of the files. Keys are views of the caller's names or of
 * strings held in normalised_.
 */
#include "unpacker/replacement_match.h"

#include <algorithm>

#include "unpacker/entry_name.h"
#include "unpacker/files_folder.h"

namespace crateling {

namespace {

constexpr bool IsSeparator(char c) noexcept { return c == '/' || c == '\\'; }

// Whether the name is already a path inside FILES_DIR as the walk spells it:
// "/" between components, none of them empty or ".".
bool IsPlainPath(std::string_view name) noexcept {
    // "msg/a.mes" passes; "msg\a.mes", "msg//a.mes", "./a.mes" and "msg/" fail, and so does an
    // empty name, whose one component is empty.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string_view component = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (component.empty() || component == ".") return false;
        if (end == std::string_view::npos) return true;
        if (name[end] == '\\') return false;
        start = end + 1;
    }
}

// The name as a path inside FILES_DIR: its folders and file joined with "/",
// "." and empty components left out as extraction leaves them out.
std::string PathKey(const EntryPath& path) {
    std::string key;
    for (const auto& folder : path.Folders) {
        key += folder;
        key += '/';
    }
    return key + path.File;
}

std::string_view LastComponent(std::string_view name) noexcept {
    // `at` stops just past the last separator: for "msg\talk.mes" it goes from 12 down to 4,
    // leaving "talk.mes". A name ending in a separator gives an empty view, one without any gives
    // itself.
    std::size_t at = name.size();
    while (at > 0 && !IsSeparator(name[at - 1])) --at;
    return name.substr(at);
}

}  // namespace

// The count is kept because entries without a name enter neither index, yet Match must still give
// them a slot.
ReplacementIndex::ReplacementIndex(const std::vector<std::string_view>& entryNames) : entryCount_(entryNames.size()) {
    byPath_.reserve(entryNames.size());
    byLastComponent_.reserve(entryNames.size());
    for (std::size_t entry = 0; entry < entryNames.size(); ++entry) {
        const std::string_view name = entryNames[entry];
        if (name.empty()) continue;
        std::string_view last = LastComponent(name);
        // A name whose last component is empty or "." names no file, so it may not be replaced
        // even if IsSafeEntryName accepts it.
        const bool safe = IsSafeEntryName(name) && !last.empty() && last != ".";
        // Files are named as extraction names them (FileNameComponent).
        if (std::string file = FileNameComponent(last); file != last) last = normalised_.emplace_back(std::move(file));
        // Unsafe names count for the ending too, so that a flat file never
        // picks one entry of several that share it.
        byLastComponent_.push_back({last, entry, safe});
        if (!safe) continue;
        std::string_view key = name;
        if (std::string path = PathKey(SplitEntryName(name)); !IsPlainPath(name) || path != name) {
            // The key views the stored string, so normalised_ must be a container that leaves its
            // elements in place as it grows, as a deque does when appended to. In a vector, growth
            // would leave earlier keys dangling.
            key = normalised_.emplace_back(std::move(path));
        }
        byPath_.push_back({key, entry, true});
    }
    // Sorting puts equal keys side by side, which the binary searches in At rely on; nothing may
    // be added to either index afterwards.
    std::sort(byPath_.begin(), byPath_.end());
    std::sort(byLastComponent_.begin(), byLastComponent_.end());
}

std::pair<std::vector<ReplacementIndex::Keyed>::const_iterator, std::vector<ReplacementIndex::Keyed>::const_iterator>
ReplacementIndex::At(const std::vector<Keyed>& keyed, std::string_view key) {
    // Both searches compare keys alone, which agrees with the sort because the entry number only
    // breaks ties. Among keys a, b, b, c, looking for b gives positions 1 up to but not including
    // 3; a missing key gives an empty range.
    const auto first = std::lower_bound(keyed.begin(), keyed.end(), key,
                                        [](const Keyed& item, std::string_view wanted) { return item.Key < wanted; });
    const auto last = std::upper_bound(first, keyed.end(), key,
                                       [](std::string_view wanted, const Keyed& item) { return wanted < item.Key; });
    return {first, last};
}

ReplacementMatch ReplacementIndex::Match(const std::vector<FoundFile>& files) const {
    ReplacementMatch match;
    match.FileOfEntry.resize(entryCount_);
    // NotInArchive is the starting verdict, so the paths through the loop that find no usable
    // entry simply leave it.
    match.Verdicts.resize(files.size(), FileVerdict::NotInArchive);
    // Flat files wait until every file matched by its path has its entries.
    std::vector<std::pair<std::size_t, std::size_t>> flat;  // file, entry
    for (std::size_t file = 0; file < files.size(); ++file) {
        const FoundFile& found = files[file];
        // Tested before Regular, so that an unread folder gets its own verdict even when it is
        // also marked as not regular.
        if (found.TooDeep) {
            match.Verdicts[file] = FileVerdict::FolderTooDeep;
            continue;
        }
        if (!found.Regular) {
            match.Verdicts[file] = FileVerdict::NotARegularFile;
            continue;
        }
        if (const auto [first, last] = At(byPath_, found.Path); first != last) {
            // Entries that share one path all take this file; sharing is ambiguous only for the
            // last component.
            for (auto entry = first; entry != last; ++entry) match.FileOfEntry[entry->Entry] = file;
            match.Verdicts[file] = FileVerdict::Replaces;
            continue;
        }
        if (found.Path.find('/') != std::string::npos) continue;
        const auto [first, last] = At(byLastComponent_, found.Path);
        // With entries "a/x.mes" and "b/x.mes", a flat "x.mes" gets SeveralEntries. A single entry
        // with an unsafe name leaves the file at NotInArchive.
        if (last - first > 1) {
            match.Verdicts[file] = FileVerdict::SeveralEntries;
        } else if (first != last && first->Safe) {
            flat.emplace_back(file, first->Entry);
        }
    }
    for (const auto& [file, entry] : flat) {
        // If both "a/x.mes" and a flat "x.mes" are found for the entry "a/x.mes", the first keeps
        // it and the flat file is reported.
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
        case FileVerdict::FolderTooDeep:
            return name + " - folder too deep to read (over " + std::to_string(MaxFolderDepth) + " folders), ignored!";
    }
    return {};
}

}  // namespace crateling
