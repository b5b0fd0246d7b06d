#pragma once
// Which file of FILES_DIR replaces which entry. A file is for an entry when
// its path inside FILES_DIR is the entry's name ("\" and "/" separate
// folders, as when extracting), or, for the flat dst/ folder, when it lies at
// the top and its name is the last component of that entry's name and of no
// other entry's name. Entries without a name or with an unsafe one are never
// replaced; no path is ever made from their names.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace crateling {

enum class FileVerdict {
    Replaces,           // used for one entry or more
    NotInArchive,       // "NAME - not in the archive, ignored!"
    SeveralEntries,     // "NAME - matches several entries, ignored!"
    NotARegularFile,    // "NAME - not a regular file, ignored!"
    EntryTakenByPath,   // "NAME - another file replaces its entry, ignored!"
};

// One item found in FILES_DIR: its path inside it with "/" between folders.
struct FoundFile {
    std::string Path;
    bool Regular = true;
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

    // Whether a regular file at `path` would replace an entry (by its path, or
    // at the top by a last component that ends one entry's name), so that
    // only such files are read.
    bool MayReplace(const std::string& path) const;

    // The verdict on every file found, in any order, and each entry's file.
    ReplacementMatch Match(const std::vector<FoundFile>& files) const;

private:
    struct Ending {
        std::size_t Entries = 0;                 // every entry whose name ends so
        std::optional<std::size_t> Replaceable;  // that entry, when it is the one and may be replaced
    };
    std::size_t entryCount_;
    std::unordered_map<std::string, std::vector<std::size_t>> byPath_;
    std::unordered_map<std::string, Ending> byLastComponent_;
};

// The console line for an ignored file; empty for one that replaces.
std::string IgnoredLine(const FoundFile& file, FileVerdict verdict);

}  // namespace crateling
