// The main procedure: msg.arc's header and entry table, then each entry read
// whole and written under the name the directory gives it.
#include "unpacker/extraction.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "platform/file_name_fold.h"
#include "unpacker/entry_name.h"
#include "unpacker/failure.h"
#include "unpacker/failure_report.h"
#include "unpacker/message_archive.h"
#include "unpacker/output_target.h"
#include "unpacker/raw_file.h"
#include "unpacker/resource_directory.h"

namespace crateling {

namespace {

// Room for one entry, kept from entry to entry and grown only for a larger
// one: pages the system has handed over once are not asked for again.
class EntryBuffer {
public:
    std::uint8_t* Room(std::uint32_t size) {
        if (size > capacity_ || !data_) {
            data_.reset();  // the old room goes first, so that the peak stays one entry
            capacity_ = 0;
            data_ = Allocate(size, FailurePoint::EntryMemory);
            capacity_ = size;
        }
        return data_.get();
    }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t capacity_ = 0;
};

// Reads the entry whole first, so a failed read leaves no file behind.
void CopyEntry(const ArchiveFile& archive, std::uint32_t offset, std::uint32_t size, ResolvedTarget& target,
               EntryBuffer& buffer) {
    std::uint8_t* const data = buffer.Room(size);
    archive.ReadAt(data, size, offset, FailurePoint::EntryRead);
    if (const auto* error = std::get_if<TargetError>(&target)) {
        throw RuntimeFailure(error->Number, FailurePoint::OutputCreate);
    }
    std::get<OutputTarget>(target).Write(data, size);
}

// The file an entry's path leads to, as the file system tells files apart.
std::string FileKey(const EntryPath& path) {
    std::string key;
    for (const auto& folder : path.Folders) {
        key += platform::FoldedFileName(folder);
        key += '/';
    }
    return key + platform::FoldedFileName(path.File);
}

void ReportUnsafe(const Console& console, std::string_view name) {
    console.Line(PrintableName(name) + " - Unsafe name, skipped!");
}

// The folder is named as the directory spells it, up to the component that failed.
void ReportFolderFailure(const Console& console, std::string_view name, std::size_t folderEnd, int error) {
    std::string line = PrintableName(name);
    line += " - Cannot make folder ";
    line += PrintableName(name.substr(0, folderEnd));
    line += ": ";
    line += std::strerror(error);
    line += " (error ";
    line += std::to_string(error);
    line += "), skipped!";
    console.Line(line);
}

// Writes every entry; true when at least one was skipped.
bool ExtractEntries(const ResourceDirectory& directory, const Console& console) {
    auto archive = OpenMessageArchive();
    const EntryTable table(archive);

    const SectionNames names = NamesOfSection(directory, ArchiveSection);
    // No entry may replace the run's own inputs, by whatever name it reaches them.
    std::vector<FileIdentity> inputs;
    for (const char* input : {DirectoryFileName, ArchiveFileName}) {
        if (const auto identity = IdentityOf(input)) inputs.push_back(*identity);
    }

    bool skipped = false;
    EntryBuffer buffer;
    // The name that first took each file: another spelling of it (on
    // Windows, another case or trailing dots) would write over that file.
    std::map<std::string, std::string_view> taken;
    for (std::uint32_t entry = 0; entry < table.Count(); ++entry) {
        const std::string_view name = names.Find(entry);
        // An empty name names no file, an unsafe one a file outside the
        // working directory: neither is written, and the run says so.
        if (name.empty()) {
            std::string line = "#";
            line += std::to_string(entry);
            line += " - No name, skipped!";
            console.Line(line);
            skipped = true;
            continue;
        }
        if (!IsSafeEntryName(name)) {
            ReportUnsafe(console, name);
            skipped = true;
            continue;
        }
        EntryPath path = SplitEntryName(name);
        const auto [first, isNew] = taken.try_emplace(FileKey(path), name);
        if (!isNew && first->second != name) {
            ReportUnsafe(console, name);
            skipped = true;
            continue;
        }
        ResolvedTarget target = OutputTarget::Resolve(path, inputs);
        if (std::holds_alternative<UnsafeTarget>(target)) {
            ReportUnsafe(console, name);
            skipped = true;
            continue;
        }
        if (const auto* failure = std::get_if<FolderFailure>(&target)) {
            ReportFolderFailure(console, name, path.FolderEnds[failure->Folder], failure->Number);
            skipped = true;
            continue;
        }
        console.Line(PrintableName(name));
        CopyEntry(archive, table.DataOffset(entry), table.DataSize(entry), target, buffer);
    }
    archive.Close(FailurePoint::ArchiveClose);
    return skipped;
}

}  // namespace

int RunCrateling(const Console& console) {
    console.Line(Banner);
    console.Line("");
    return ReportingFailures(console, [&] {
        bool skipped = false;
        {
            const ResourceDirectory directory = LoadDirectory();
            console.Line("Unpacking...");
            console.Line("");
            skipped = ExtractEntries(directory, console);
        }
        console.Line("");
        console.Line("...done!");
        console.Line("");
        return skipped ? ExitSkipped : ExitDone;
    });
}

}  // namespace crateling
