#pragma once
// Which file of FILES_DIR replaces which entry. A file is for an entry when
// its path inside FILES_DIR is the entry's name ("\" and "/" separate
// folders, as when extracting), or, for the flat dst/ folder, when it lies at
// the top and its name is the last component of that entry's name and of no
// other entry's name. Entries without a name or with an unsafe one are never
// replaced; no path is ever made from their names.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crateling {

enum class FileVerdict {
    Replaces,           // used for one entry or more
    NotInArchive,       // "NAME - not in the archive, ignored!"
    SeveralEntries,     // "NAME - matches several entries, ignored!"
    NotARegularFile,    // "NAME - not a regular file, ignored!"
    EntryTakenByPath,   // "NAME - another file replaces its entry, ignored!"
    FolderTooDeep,      // "NAME - folder too deep to read (over 256 folders), ignored!"
};

// One item found in FILES_DIR: its path inside it with "/" between folders.
struct FoundFile {
    std::string Path;
    bool Regular = true;
    bool TooDeep = false;  // a folder that was not read
};

struct ReplacementMatch {
    std::vector<std::optional<std::size_t>> FileOfEntry;  // per entry: index into the files
    std::vector<FileVerdict> Verdicts;                     // per file
};

// The entries' names arranged for matching; refers to the names, which must
// outlive it.
class ReplacementIndex {
public:
    // The entry names in table order (empty for none).
    explicit ReplacementIndex(const std::vector<std::string_view>& entryNames);

    // The verdict on every file found, in any order, and each entry's file.
    ReplacementMatch Match(const std::vector<FoundFile>& files) const;

private:
    struct Keyed {
        std::string_view Key;
        std::size_t Entry;
        bool Safe;
        friend bool operator<(const Keyed& a, const Keyed& b) {
            const int order = a.Key.compare(b.Key);
            return order != 0 ? order < 0 : a.Entry < b.Entry;
        }
    };
    // Entries whose names lie at these entries' keys, in entry order.
    static std::pair<std::vector<Keyed>::const_iterator, std::vector<Keyed>::const_iterator> At(
        const std::vector<Keyed>& keyed, std::string_view key);

    std::size_t entryCount_;
    std::deque<std::string> normalised_;  // paths that differ from the names they come from
    // Sorted; keys are views of the names or of normalised_, not copies.
    std::vector<Keyed> byPath_;           // safe names as paths inside FILES_DIR
    std::vector<Keyed> byLastComponent_;  // every name by its last component
};

// The console line for an ignored file; empty for one that replaces.
std::string IgnoredLine(const FoundFile& file, FileVerdict verdict);

}  // namespace crateling
