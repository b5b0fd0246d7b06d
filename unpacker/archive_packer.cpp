// The pack run: directory, msg.arc's table, the files of FILES_DIR listed and
// matched to entries, the layout planned, the new archive written, read back
// and checked as it is written, and renamed into place.
#include "unpacker/archive_packer.h"

#include <algorithm>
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
    OpenFiles(const FilesFolder& folder, const std::vector<FolderItem>& items) : folder_(folder), items_(items) {}

    void ReadAt(std::uint32_t source, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
        auto found = std::find_if(open_.begin(), open_.end(), [source](const auto& file) { return file.first == source; });
        if (found == open_.end()) {
            if (open_.size() == MaxOpen) open_.erase(open_.begin());
            open_.emplace_back(source, folder_.Open(items_[source].Path, items_[source].Size));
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

struct Listing {
    FilesFolder Folder;
    std::vector<FolderItem> Items;
};

std::future<Listing> StartListing(const std::string& filesFolder) {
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

// Everything between "Packing..." and the closing lines; true when a file was ignored.
bool PackArchive(const ResourceDirectory& directory, const Console& console, const std::string& filesFolder,
                 const std::string& outFolder, const PackSeams& seams) {
    // The files are listed on a thread of their own while msg.arc's table
    // and names are read; a failure of either is reported in the same order
    // as one after the other, the archive's first.
    auto listing = StartListing(filesFolder);
    ArchiveFile archive = OpenMessageArchive();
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

    std::vector<Replacement> replacements;
    std::vector<std::uint32_t> oldSizes;
    for (std::uint32_t entry = 0; entry < match.FileOfEntry.size(); ++entry) {
        if (const auto file = match.FileOfEntry[entry]) {
            if (items[*file].Size > MaxField) throw RuntimeFailure(EFBIG, FailurePoint::ReplacementTooLarge);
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

    for (std::size_t k = 0; k < replacements.size(); ++k) {
        console.Line(PackedLine(entryNames[replacements[k].Entry], oldSizes[k], replacements[k].NewSize, layout.Moved[k]));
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
    PackOutput output(platform::PathFromUtf8(outFolder), OutputName);
    WriteCheckedArchive(output, layout, {archive, originalSize, headerTable, openReplacements}, std::move(stretches),
                        seams.AfterEachWindow);
    output.Commit();
    archive.Close(FailurePoint::ArchiveClose);

    console.Line("");
    console.Line(std::to_string(replacements.size()) + " of " + std::to_string(table.Count()) + " entries replaced.");
    return !ignored.empty();
}

}  // namespace

std::string PackUsageProblem(const std::string& filesFolder, const std::string& outFolder) {
    const auto files = platform::PathFromUtf8(filesFolder);
    const auto out = platform::PathFromUtf8(outFolder);
    if (!IsFolder(files)) return "FILES_DIR '" + PrintableName(filesFolder) + "' is not a folder";
    if (!IsFolder(out)) return "OUT_DIR '" + PrintableName(outFolder) + "' is not a folder";
    const auto input = IdentityOfPath(ArchiveFileName);
    const auto output = IdentityOfPath(out / OutputName);
    if (input && output && *input == *output) {
        return "OUT_DIR '" + PrintableName(outFolder) + "' holds the input msg.arc itself";
    }
    return {};
}

int RunPack(const Console& console, const std::string& filesFolder, const std::string& outFolder,
            const PackSeams& seams) {
    console.Line(Banner);
    console.Line("");
    return ReportingFailures(console, [&] {
        bool ignored = false;
        {
            const ResourceDirectory directory = LoadDirectory();
            console.Line("Packing...");
            console.Line("");
            try {
                ignored = PackArchive(directory, console, filesFolder, outFolder, seams);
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
