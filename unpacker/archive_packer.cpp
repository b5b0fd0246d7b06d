// The pack run: directory, msg.arc's table, the files of FILES_DIR matched to
// entries and read, the layout planned, the new archive written, read back,
// checked and renamed into place.
#include "unpacker/archive_packer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/utf8_path.h"
#include "unpacker/entry_name.h"
#include "unpacker/failure.h"
#include "unpacker/files_folder.h"
#include "unpacker/message_archive.h"
#include "unpacker/pack_layout.h"
#include "unpacker/replacement_match.h"

namespace crateling {

namespace {

constexpr std::size_t Chunk = std::size_t{1} << 20;
constexpr std::uint64_t MaxField = 0xFFFFFFFF;
constexpr const char* OutputName = "msg.arc";

using Bytes = std::vector<std::uint8_t>;

void StoreU32(std::uint8_t* bytes, std::uint64_t value) noexcept {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes the new archive in order, through a buffer of one chunk.
class ArchiveWriter {
public:
    explicit ArchiveWriter(PackOutput& output) : output_(output), buffer_(Allocate(Chunk, FailurePoint::EntryMemory)) {}

    void Append(const std::uint8_t* bytes, std::uint64_t count) {
        while (count > 0) {
            const std::size_t take = Room(count);
            std::memcpy(buffer_.get() + used_, bytes, take);
            used_ += take;
            bytes += take;
            count -= take;
        }
    }
    void AppendZeros(std::uint64_t count) {
        while (count > 0) {
            const std::size_t take = Room(count);
            std::memset(buffer_.get() + used_, 0, take);
            used_ += take;
            count -= take;
        }
    }
    void AppendOriginal(const ArchiveFile& archive, std::uint64_t start, std::uint64_t count) {
        while (count > 0) {
            const std::size_t take = Room(count);
            archive.ReadAt(buffer_.get() + used_, take, static_cast<std::int64_t>(start), FailurePoint::EntryRead);
            used_ += take;
            start += take;
            count -= take;
        }
    }
    void Flush() {
        output_.Write(buffer_.get(), used_);
        used_ = 0;
    }

private:
    // Room for up to `wanted` bytes, flushing a full buffer first.
    std::size_t Room(std::uint64_t wanted) {
        if (used_ == Chunk) Flush();
        return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, Chunk - used_));
    }

    PackOutput& output_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
};

struct PackInputs {
    const ArchiveFile& Archive;
    const Bytes& HeaderTable;          // the new header and table
    const std::vector<Bytes>& Files;   // by file index; read only when used
};

void WriteArchive(PackOutput& output, const PackLayout& layout, const PackInputs& inputs) {
    ArchiveWriter writer(output);
    for (const auto& piece : layout.Pieces) {
        switch (piece.What) {
            case LayoutPiece::Kind::Original: writer.AppendOriginal(inputs.Archive, piece.Start, piece.Length); break;
            case LayoutPiece::Kind::Zeros: writer.AppendZeros(piece.Length); break;
            case LayoutPiece::Kind::HeaderTable: writer.Append(inputs.HeaderTable.data(), piece.Length); break;
            case LayoutPiece::Kind::Replacement: writer.Append(inputs.Files[piece.Source].data(), piece.Length); break;
        }
    }
    writer.Flush();
}

// Reads the output back and compares it, chunk by chunk, with what it must hold.
class OutputChecker {
public:
    explicit OutputChecker(const PackOutput& output)
        : output_(output), written_(Allocate(Chunk, FailurePoint::EntryMemory)),
          original_(Allocate(Chunk, FailurePoint::EntryMemory)) {}

    void CheckBytes(std::uint64_t at, const std::uint8_t* expected, std::uint64_t count) {
        while (count > 0) {
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(count, Chunk));
            output_.ReadAt(at, written_.get(), take);
            if (std::memcmp(written_.get(), expected, take) != 0) Mismatch();
            at += take;
            expected += take;
            count -= take;
        }
    }
    void CheckOriginal(std::uint64_t at, const ArchiveFile& archive, std::uint64_t from, std::uint64_t count) {
        while (count > 0) {
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(count, Chunk));
            archive.ReadAt(original_.get(), take, static_cast<std::int64_t>(from), FailurePoint::EntryRead);
            output_.ReadAt(at, written_.get(), take);
            if (std::memcmp(written_.get(), original_.get(), take) != 0) Mismatch();
            at += take;
            from += take;
            count -= take;
        }
    }

private:
    [[noreturn]] static void Mismatch() { throw RuntimeFailure(ErrorOutputMismatch, FailurePoint::OutputCheck); }

    const PackOutput& output_;
    std::unique_ptr<std::uint8_t[]> written_;
    std::unique_ptr<std::uint8_t[]> original_;
};

// The header and table, then every entry where the new table puts it: its
// replacement's bytes, or the bytes it had in msg.arc.
void CheckArchive(const PackOutput& output, const EntryTable& table, const PackLayout& layout,
                  const std::vector<std::optional<std::size_t>>& fileOfEntry, const PackInputs& inputs) {
    OutputChecker checker(output);
    checker.CheckBytes(0, inputs.HeaderTable.data(), inputs.HeaderTable.size());
    for (std::uint32_t entry = 0; entry < table.Count(); ++entry) {
        if (const auto file = fileOfEntry[entry]) {
            checker.CheckBytes(layout.Offsets[entry], inputs.Files[*file].data(), inputs.Files[*file].size());
        } else {
            checker.CheckOriginal(table.DataOffset(entry), inputs.Archive, table.DataOffset(entry),
                                  table.DataSize(entry));
        }
    }
}

// The files of FILES_DIR, each one that may replace an entry read whole.
struct FoundFiles {
    std::vector<FoundFile> Found;
    std::vector<Bytes> Contents;
};

FoundFiles ReadFilesFolder(const std::string& folder, const ReplacementIndex& index) {
    FoundFiles files;
    WalkFilesFolder(platform::PathFromUtf8(folder), [&](const std::string& path, bool regular, const ReadFoundFile& read) {
        files.Found.push_back({path, regular});
        files.Contents.emplace_back();
        if (regular && index.MayReplace(path)) files.Contents.back() = read();
    });
    return files;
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
    ArchiveFile archive = OpenMessageArchive();
    const EntryTable table(archive);
    const std::uint64_t originalSize = archive.Size(FailurePoint::ArchiveSize);
    const SectionNames names = NamesOfSection(directory, ArchiveSection);
    std::vector<std::string_view> entryNames(table.Count());
    for (std::uint32_t entry = 0; entry < table.Count(); ++entry) entryNames[entry] = names.Find(entry);

    const ReplacementIndex index(entryNames);
    const FoundFiles files = ReadFilesFolder(filesFolder, index);
    const ReplacementMatch match = index.Match(files.Found);

    std::vector<LayoutEntry> entries(table.Count());
    std::size_t replaced = 0;
    for (std::uint32_t entry = 0; entry < table.Count(); ++entry) {
        entries[entry].Offset = table.DataOffset(entry);
        entries[entry].Size = table.DataSize(entry);
        if (const auto file = match.FileOfEntry[entry]) {
            entries[entry].Source = static_cast<std::uint32_t>(*file);
            entries[entry].NewSize = files.Contents[*file].size();
            ++replaced;
        }
    }
    const PackLayout layout = PlanLayout(entries, table.End(), originalSize);

    // The header as it was, the table with the new places of replaced entries.
    const auto records = table.Records();
    Bytes headerTable(ArchiveHeaderSize + records.size());
    std::memcpy(headerTable.data(), table.Header().data(), ArchiveHeaderSize);
    if (!records.empty()) std::memcpy(headerTable.data() + ArchiveHeaderSize, records.data(), records.size());
    for (std::uint32_t entry = 0; entry < table.Count(); ++entry) {
        if (!entries[entry].Source) continue;
        // Offsets and sizes are 32-bit fields: an archive past 4 GiB cannot say where an entry is.
        if (layout.Offsets[entry] > MaxField || layout.Sizes[entry] > MaxField) {
            throw RuntimeFailure(EFBIG, FailurePoint::OutputTooLarge);
        }
        std::uint8_t* record = headerTable.data() + ArchiveHeaderSize + std::size_t{entry} * EntryRecordSize;
        StoreU32(record + EntryDataOffset, layout.Offsets[entry]);
        StoreU32(record + EntryDataSize, layout.Sizes[entry]);
    }

    for (std::uint32_t entry = 0; entry < table.Count(); ++entry) {
        if (!entries[entry].Source) continue;
        console.Line(PackedLine(entryNames[entry], entries[entry].Size, layout.Sizes[entry], layout.Moved[entry]));
    }
    std::vector<std::pair<std::string, std::string>> ignored;  // path, line
    for (std::size_t file = 0; file < files.Found.size(); ++file) {
        if (match.Verdicts[file] == FileVerdict::Replaces) continue;
        ignored.emplace_back(files.Found[file].Path, IgnoredLine(files.Found[file], match.Verdicts[file]));
    }
    std::sort(ignored.begin(), ignored.end());
    for (const auto& [path, line] : ignored) console.Line(line);

    const PackInputs inputs{archive, headerTable, files.Contents};
    PackOutput output(platform::PathFromUtf8(outFolder), OutputName);
    WriteArchive(output, layout, inputs);
    if (seams.BeforeCheck) seams.BeforeCheck(output);
    CheckArchive(output, table, layout, match.FileOfEntry, inputs);
    output.Commit();
    archive.Close(FailurePoint::ArchiveClose);

    console.Line("");
    console.Line(std::to_string(replaced) + " of " + std::to_string(table.Count()) + " entries replaced.");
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
    try {
        bool ignored = false;
        {
            const ResourceDirectory directory = LoadDirectory();
            console.Line("Packing...");
            console.Line("");
            ignored = PackArchive(directory, console, filesFolder, outFolder, seams);
        }
        console.Line("...done!");
        console.Line("");
        return ignored ? ExitIgnored : 0;
    } catch (const NamedFailure& failure) {
        console.Line(failure.what());
        return failure.ExitCode();
    } catch (const RuntimeFailure& failure) {
        console.Line(failure.what());
        return failure.ErrorNumber();
    }
}

}  // namespace crateling
