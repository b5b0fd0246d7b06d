// The pack run: directory, msg.arc's table, the files of FILES_DIR listed and
// matched to entries, the layout planned, the new archive written, read back
// and checked as it is written, and renamed into place.
#include "unpacker/archive_packer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/utf8_path.h"
#include "unpacker/archive_writer.h"
#include "unpacker/entry_name.h"
#include "unpacker/failure.h"
#include "unpacker/failure_report.h"
#include "unpacker/files_folder.h"
#include "unpacker/message_archive.h"
#include "unpacker/pack_layout.h"
#include "unpacker/replacement_match.h"
#include "unpacker/written_table_check.h"

namespace crateling {

namespace {

constexpr std::uint64_t MaxField = 0xFFFFFFFF;
constexpr std::uint32_t MaxNamedEntries = 0x10000;
constexpr const char* OutputName = "msg.arc";

using Bytes = std::vector<std::uint8_t>;

// The replacement files, opened again as the archive is written and kept
// open while their bytes are needed (a few at a time).
class OpenFiles {
public:
    // Only references are kept: the folder and the items must outlive this object and each reader
    // made from it.
    OpenFiles(const FilesFolder& folder, const std::vector<FolderItem>& items) : folder_(folder), items_(items) {}

    // `source` is an index into the items and is not range-checked. The list of open files changes
    // here without a lock, so one object must serve one thread only.
    void ReadAt(std::uint32_t source, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
        auto found = std::find_if(open_.begin(), open_.end(), [source](const auto& file) { return file.first == source; });
        if (found == open_.end()) {
            // Room is made before opening, so one object never holds more than 16 files. The file
            // opened first goes, even if it was read a moment ago; a later read of it opens it
            // again.
            if (open_.size() == MaxOpen) open_.erase(open_.begin());
            open_.emplace_back(source, folder_.Open(items_[source].Path, items_[source].Size));
            // The erase and the insertion invalidate the iterator from the search, so it is taken
            // anew.
            found = std::prev(open_.end());
        }
        found->second.ReadAt(offset, into, count);
    }

private:
    static constexpr std::size_t MaxOpen = 16;
    const FilesFolder& folder_;
    const std::vector<FolderItem>& items_;
    std::vector<std::pair<std::uint32_t, FolderFile>> open_;  // oldest first
};

// The folder travels with its items because the files are later opened through it.
struct Listing {
    FilesFolder Folder;
    std::vector<FolderItem> Items;
};

std::future<Listing> StartListing(const std::string& filesFolder) {
    // The path is captured by value, so the thread does not depend on the caller's string. An
    // exception from the listing is kept in the future and thrown again by get().
    const auto list = [filesFolder] {
        FilesFolder folder(platform::PathFromUtf8(filesFolder));
        std::vector<FolderItem> items = folder.List();
        return Listing{std::move(folder), std::move(items)};
    };
    try {
        return std::async(std::launch::async, list);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, list);  // no thread to spare: listed when asked for
    }
}

// For an entry a.txt going from 120 to 95 bytes at a new place: "a.txt - packed (120 -> 95 bytes)
// - moved".
std::string PackedLine(std::string_view name, std::uint32_t oldSize, std::uint64_t newSize, bool moved) {
    std::string line = PrintableName(name);
    line += " - packed (";
    line += std::to_string(oldSize);
    line += " -> ";
    line += std::to_string(newSize);
    line += " bytes)";
    if (moved) line += " - moved";
    return line;
}

// True when the file listed as `item` holds exactly the entry's bytes.
bool HoldsEntryBytes(const FilesFolder& folder, const FolderItem& item, const ArchiveFile& archive,
                     std::uint32_t offset, std::uint32_t size) {
    if (item.Size != size) return false;
    constexpr std::size_t Window = 64 * 1024;
    const FolderFile file = folder.Open(item.Path, item.Size);
    Bytes fromFile(std::min<std::size_t>(size, Window));
    Bytes fromArchive(fromFile.size());
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, Window));
        file.ReadAt(done, fromFile.data(), count);
        archive.ReadAt(fromArchive.data(), count, static_cast<std::int64_t>(offset + done), FailurePoint::EntryRead);
        if (std::memcmp(fromFile.data(), fromArchive.data(), count) != 0) return false;
        done += count;
    }
    return true;
}

// OUT_DIR is made when missing; its parent must be there (PackUsageProblem).
void MakeOutFolder(const std::filesystem::path& folder) {
    if (IsFolder(folder)) return;
    if (const int error = MakeFolder(folder); error != 0 && !(error == EEXIST && IsFolder(folder))) {
        throw RuntimeFailure(error, FailurePoint::OutputCreate);
    }
}

// Everything between "Packing..." and the closing lines; true when a file was
// ignored or none matched.
bool PackArchive(const ResourceDirectory& directory, const Console& console, const PackFolders& folders,
                 const PackSeams& seams) {
    // The files are listed on a thread of their own while msg.arc's table
    // and names are read; a failure of either is reported in the same order
    // as one after the other, the archive's first.
    auto listing = StartListing(folders.Files);
    ArchiveFile archive = OpenMessageArchive(platform::PathFromUtf8(folders.Archive));
    EntryTable table(archive);
    const std::uint64_t originalSize = archive.Size(FailurePoint::ArchiveSize);
    // An entry whose bytes lie past the end of msg.arc cannot be read, as
    // extraction cannot read it: no room to grow into, and nothing written.
    for (std::uint32_t entry = 0; entry < table.Count(); ++entry) {
        if (std::uint64_t{table.DataOffset(entry)} + table.DataSize(entry) > originalSize) {
            throw RuntimeFailure(ErrorShortRead, FailurePoint::EntryRead);
        }
    }
    const SectionNames names = NamesOfSection(directory, ArchiveSection);
    // Directory indices are 16 bits: entries past them have no name, and
    // nothing per entry is kept for them.
    std::vector<std::string_view> entryNames(std::min<std::uint32_t>(table.Count(), MaxNamedEntries));
    for (std::uint32_t entry = 0; entry < entryNames.size(); ++entry) entryNames[entry] = names.Find(entry);
    const ReplacementIndex index(entryNames);

    const Listing listed = listing.get();
    const FilesFolder& folder = listed.Folder;
    const std::vector<FolderItem>& items = listed.Items;
    std::vector<FoundFile> found;
    found.reserve(items.size());
    for (const auto& item : items) found.push_back({item.Path, item.Regular, item.TooDeep});
    const ReplacementMatch match = index.Match(found);

    // A file that holds its entry's bytes already changes nothing: the entry
    // is kept, and said to be unchanged.
    std::vector<Replacement> replacements;
    std::vector<std::uint32_t> oldSizes;
    std::vector<std::uint32_t> unchanged;
    for (std::uint32_t entry = 0; entry < match.FileOfEntry.size(); ++entry) {
        if (const auto file = match.FileOfEntry[entry]) {
            if (items[*file].Size > MaxField) throw RuntimeFailure(EFBIG, FailurePoint::ReplacementTooLarge);
            if (HoldsEntryBytes(folder, items[*file], archive, table.DataOffset(entry), table.DataSize(entry))) {
                unchanged.push_back(entry);
                continue;
            }
            replacements.push_back({entry, static_cast<std::uint32_t>(*file), items[*file].Size});
            oldSizes.push_back(table.DataSize(entry));
        }
    }
    const PackLayout layout = PlanLayout(EntryPlaces(table.Records()), replacements, table.End(), originalSize);
    // Offsets and sizes are 32-bit fields: every replaced entry, wherever it
    // went (in place, moved, after the padding), must end by 4 GiB.
    for (std::size_t k = 0; k < replacements.size(); ++k) {
        if (layout.Offsets[k] + replacements[k].NewSize > MaxField + 1) {
            throw RuntimeFailure(EFBIG, FailurePoint::OutputTooLarge);
        }
    }

    // The header as it was, the table with the new places of replaced entries.
    for (std::size_t k = 0; k < replacements.size(); ++k) {
        table.SetPlace(replacements[k].Entry, static_cast<std::uint32_t>(layout.Offsets[k]),
                       static_cast<std::uint32_t>(replacements[k].NewSize));
    }

    // One line per matched entry in the archive's order, replaced or not.
    for (std::size_t k = 0, u = 0; k < replacements.size() || u < unchanged.size();) {
        if (u < unchanged.size() && (k == replacements.size() || unchanged[u] < replacements[k].Entry)) {
            console.Line(PrintableName(entryNames[unchanged[u++]]) + " - unchanged");
            continue;
        }
        console.Line(PackedLine(entryNames[replacements[k].Entry], oldSizes[k], replacements[k].NewSize, layout.Moved[k]));
        ++k;
    }
    std::vector<std::pair<std::string, std::string>> ignored;  // path, line
    for (std::size_t file = 0; file < found.size(); ++file) {
        if (match.Verdicts[file] == FileVerdict::Replaces) continue;
        ignored.emplace_back(found[file].Path, IgnoredLine(found[file], match.Verdicts[file]));
    }
    std::sort(ignored.begin(), ignored.end());
    for (const auto& [path, line] : ignored) console.Line(line);

    // The header and table, and every replacement where the new table says
    // it is; the kept entries are the layout's.
    const auto headerTable = table.HeaderAndRecords();
    std::vector<CheckedStretch> stretches;
    stretches.reserve(replacements.size() + 1);
    using From = CheckedStretch::From;
    stretches.push_back({0, headerTable.size(), From::Memory, headerTable.data(), 0});
    for (std::size_t k = 0; k < replacements.size(); ++k) {
        stretches.push_back({layout.Offsets[k], replacements[k].NewSize, From::Source, nullptr, replacements[k].Source});
    }
    const OpenSources openReplacements = [&folder, &items] {
        auto files = std::make_shared<OpenFiles>(folder, items);
        return ReadSource([files](std::uint32_t source, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
            files->ReadAt(source, offset, into, count);
        });
    };
    const std::filesystem::path outFolder = platform::PathFromUtf8(folders.Out);
    MakeOutFolder(outFolder);
    PackOutput output(outFolder, OutputName);
    WriteCheckedArchive(output, layout, {archive, originalSize, headerTable, openReplacements}, std::move(stretches),
                        seams.AfterEachWindow);
    CheckWrittenTable(output, archive, table.End(), replacements, layout);
    output.Commit();
    archive.Close(FailurePoint::ArchiveClose);

    console.Line("");
    std::string count =
        std::to_string(replacements.size()) + " of " + std::to_string(table.Count()) + " entries replaced";
    if (!unchanged.empty()) count += ", " + std::to_string(unchanged.size()) + " unchanged";
    console.Line(count + ".");
    // An empty or wrong FILES_DIR gives back the archive as it was: say so, as a failure.
    const bool matched = std::find(match.Verdicts.begin(), match.Verdicts.end(), FileVerdict::Replaces) !=
                         match.Verdicts.end();
    if (!matched) console.Line("No file of " + PrintableName(folders.Files) + " matches an entry, nothing replaced!");
    return !ignored.empty() || !matched;
}

}  // namespace

std::string PackUsageProblem(const PackFolders& folders) {
    const auto files = platform::PathFromUtf8(folders.Files);
    const auto out = platform::PathFromUtf8(folders.Out);
    const auto archive = platform::PathFromUtf8(folders.Archive);
    if (!folders.Archive.empty() && !IsFolder(archive)) {
        return "--archive '" + PrintableName(folders.Archive) + "' is not a folder";
    }
    if (!IsFolder(files)) return "FILES_DIR '" + PrintableName(folders.Files) + "' is not a folder";
    if (!IsFolder(out)) {
        if (NameTaken(out)) return "OUT_DIR '" + PrintableName(folders.Out) + "' is not a folder";
        // Only OUT_DIR itself is made: a parent missing is most often a mistyped path.
        std::filesystem::path named = out;
        while (!named.has_filename() && named.has_relative_path()) named = named.parent_path();
        const std::filesystem::path parent = named.has_parent_path() ? named.parent_path() : std::filesystem::path(".");
        if (!IsFolder(parent)) {
            return "OUT_DIR '" + PrintableName(folders.Out) +
                   "' cannot be made: the folder it goes in is missing or no folder";
        }
    }
    const auto input = IdentityOfPath(archive / ArchiveFileName);
    const auto output = IdentityOfPath(out / OutputName);
    if (input && output && *input == *output) {
        return "OUT_DIR '" + PrintableName(folders.Out) + "' holds the input msg.arc itself";
    }
    return {};
}

int RunPack(const Console& console, const PackFolders& folders, const PackSeams& seams) {
    console.Line(Banner);
    console.Line("");
    return ReportingFailures(console, [&] {
        bool ignored = false;
        {
            const ResourceDirectory directory = LoadDirectory(platform::PathFromUtf8(folders.Archive));
            console.Line("Packing...");
            console.Line("");
            try {
                ignored = PackArchive(directory, console, folders, seams);
            } catch (const std::bad_alloc&) {
                // However long the table, no memory is a run-time error, never an abort.
                throw RuntimeFailure(ErrorNoMemory, FailurePoint::PackMemory);
            }
        }
        console.Line("...done!");
        console.Line("");
        return ignored ? ExitIgnored : 0;
    });
}

}  // namespace crateling
