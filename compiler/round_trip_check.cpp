#include "compiler/round_trip_check.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "compiler/compile_state.h"
#include "compiler/conversion_error_place.h"
#include "compiler/round_trip_file.h"
#include "compiler/script_compiler.h"
#include "decompiler/file_decompiler.h"
#include "format/message_format.h"
#include "platform/byte_source.h"
#include "platform/file_error.h"
#include "platform/folder_listing.h"
#include "platform/folder_tree.h"
#include "platform/input_file.h"
#include "platform/seekable_buffer.h"
#include "platform/text_sink.h"
#include "platform/utf8_path.h"
#include "run_control/memory_budget.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt {

namespace {

// A message file's memory in bytes per byte of the file: the check holds its
// script whole (up to about twice the file where tags are dense) and the
// original and the compiled file only a window at a time.
constexpr unsigned CheckCost = 2;

// The kind comes from the file name's pattern alone; the contents are not examined to choose it.
struct FilePass {
    const char* Pattern;
    MessageFileKind Kind;
};
// The decompile batch's passes, in its order.
constexpr FilePass Passes[] = {
    {"*.mes", MessageFileKind::MesBlock},
    {"message_*.bin", MessageFileKind::BinContainer},
};

// The `size` bytes at `at`, low byte first; the caller has made sure that
// they lie inside the file.
std::uint64_t ReadLittleEndian(platform::ByteSource& source, std::uint64_t at, int size) {
    std::uint8_t bytes[4] = {};
    source.Seek(at);
    for (std::size_t got = 0; got < static_cast<std::size_t>(size);) {
        const std::size_t read = source.ReadSome(bytes + got, static_cast<std::size_t>(size) - got);
        if (read == 0) break;
        got += read;
    }
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Where `offset` lies inside the MES block of `size` bytes at `start`.
std::string DescribeInBlock(platform::ByteSource& source, std::uint64_t start, std::uint64_t size,
                            std::uint64_t offset) {
    const std::uint64_t relative = offset - start;
    if (size < format::MesCountSize) return "header";
    const std::uint64_t count = ReadLittleEndian(source, start, format::MesCountSize);
    if (format::MesTableEnd(count) > size || relative < format::MesTableEnd(count)) return "header";
    // The message with the greatest start at or before the offset.
    std::optional<std::uint64_t> found;
    std::uint64_t foundStart = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t messageStart =
            format::MesOffsetUnit * ReadLittleEndian(source, start + format::MesOffsetEntry(i), format::MesOffsetSize);
        if (messageStart <= relative && (!found || messageStart > foundStart)) {
            found = i;
            foundStart = messageStart;
        }
    }
    return found ? "message " + std::to_string(*found) : "header";
}

// A script in memory with room for the script of a file of `fileSize` bytes
// from the start, so that it does not grow by copies.
class ScriptBuffer final : public platform::TextSink {
public:
    explicit ScriptBuffer(std::size_t fileSize) { text_.reserve(2 * fileSize); }
    void Write(std::string_view text) override { text_.append(text); }
    std::string Take() noexcept { return std::move(text_); }

private:
    std::string text_;
};

// Runs `compile` on `state`, a conversion error placed in the script.
template <typename Compile>
void CompileLocated(CompileState& state, Compile&& compile) {
    try {
        compile();
    } catch (const platform::ConversionError& error) {
        throw platform::ConversionError(LocateConversionError(state, error.what()));
    }
}

void CompileInto(std::string script, bool ansiShift, platform::SeekableBuffer& output) {
    platform::SilentLog silent;
    output.Reserve(script.size());  // a message file is seldom larger than its script
    CompileState state(std::move(script), output);
    CompileLocated(state, [&] { CompileScript(state, EncoderServices{silent, ansiShift}); });
}

std::string HexOffset(std::uint64_t value) {
    char text[24];
    // The cast makes the argument fit %llX whatever type std::uint64_t is. The longest text is 0x,
    // 16 digits and the terminator, 19 characters in all.
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::string DecompileInMemory(std::span<const std::uint8_t> original, MessageFileKind kind, bool ansiShift) {
    platform::SilentLog silent;
    platform::MemorySource input(original);
    ScriptBuffer script(original.size());
    const DecompileServices services{silent, ansiShift};
    if (kind == MessageFileKind::BinContainer) DecompileBinFile(input, script, services);
    else DecompileMesFile(input, script, services);
    return script.Take();
}

namespace {

// Appends to the caller's string, which keeps its room from the call before;
// room it never fills costs no memory. With a reservation, a script that
// outgrows it asks for more first: a damaged file's script can be thousands
// of times the file.
class Appender final : public platform::TextSink {
public:
    Appender(std::string& text, std::uint64_t fileSize, FileReservation* reservation = nullptr)
        : text_(text), reservation_(reservation) {
        text_.clear();
        text_.reserve(2 * static_cast<std::size_t>(fileSize));
        if (reservation_ != nullptr) held_ = reservation_->Cost();
    }
    void Write(std::string_view text) override {
        if (reservation_ != nullptr && text_.size() + text.size() > held_) Grow(text_.size() + text.size());
        text_.append(text);
    }

private:
    // Twice the script: a string that grows is copied into room twice its size.
    void Grow(std::uint64_t size) {
        reservation_->GrowTo(2 * size);
        held_ = reservation_->Cost();
    }

    std::string& text_;
    FileReservation* reservation_;
    std::uint64_t held_ = 0;
};

}  // namespace

void DecompileInMemory(std::span<const std::uint8_t> original, MessageFileKind kind, bool ansiShift,
                       std::string& script, FileReservation* reservation) {
    Appender sink(script, original.size(), reservation);
    DecompileInMemory(original, kind, ansiShift, sink);
}

void DecompileInMemory(std::span<const std::uint8_t> original, MessageFileKind kind, bool ansiShift,
                       platform::TextSink& script) {
    platform::SilentLog silent;
    platform::MemorySource input(original);
    const DecompileServices services{silent, ansiShift};
    if (kind == MessageFileKind::BinContainer) DecompileBinFile(input, script, services);
    else DecompileMesFile(input, script, services);
}

void DecompileFile(const std::filesystem::path& original, MessageFileKind kind, bool ansiShift, std::string& script,
                   FileReservation* reservation) {
    platform::SilentLog silent;
    platform::InputFile input(original);
    Appender sink(script, input.Size(), reservation);
    const DecompileServices services{silent, ansiShift};
    if (kind == MessageFileKind::BinContainer) DecompileBinFile(input, sink, services);
    else DecompileMesFile(input, sink, services);
    input.Close();
}

std::vector<std::uint8_t> CompileInMemory(std::string script, bool ansiShift) {
    platform::SeekableBuffer output;
    CompileInto(std::move(script), ansiShift, output);
    return output.TakeBytes();
}

std::vector<std::uint8_t> CompileMessagesInMemory(std::string_view messages, std::uint16_t messageCount,
                                                  bool container, bool ansiShift) {
    platform::SilentLog silent;
    // No room made ahead: the encoder makes it for a large message, which
    // the room for the messages' size would only be given up for.
    platform::SeekableBuffer output;
    CompileState state(CompileState::InPlace{messages}, output);
    CompileLocated(state, [&] {
        CompileBlockOfMessages(state, EncoderServices{silent, ansiShift}, messageCount, container);
    });
    return output.TakeBytes();
}

std::vector<std::uint8_t> RecompileInMemory(std::span<const std::uint8_t> original, MessageFileKind kind,
                                            bool ansiShift) {
    return CompileInMemory(DecompileInMemory(original, kind, ansiShift), ansiShift);
}

std::string DescribeOffset(platform::ByteSource& original, MessageFileKind kind, std::uint64_t offset) {
    const std::uint64_t fileSize = original.Size();
    if (offset >= fileSize) return "end of file";
    if (kind == MessageFileKind::MesBlock) return "block 0, " + DescribeInBlock(original, 0, fileSize, offset);

    // The container's table as the decompiler reads it: entries beyond the
    // file are the file's size. Read entry by entry, so that a table of
    // millions of entries costs no memory.
    if (fileSize < format::BinCountSize) return "container header";
    const std::uint64_t count = ReadLittleEndian(original, 0, format::BinCountSize);
    if (format::BinTableEnd(count) > fileSize) return "container header";
    const auto blockStart = [&](std::uint64_t k) {
        return std::min(ReadLittleEndian(original, format::BinOffsetEntry(k), format::BinOffsetSize), fileSize);
    };
    std::optional<std::uint64_t> block;
    std::uint64_t start = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint64_t kStart = blockStart(k);
        if (kStart <= offset && (!block || kStart >= start)) {
            block = k;
            start = kStart;
        }
    }
    if (!block || offset < format::BinTableEnd(count)) return "container header";
    const std::uint64_t end = *block + 1 < count ? std::max(blockStart(*block + 1), start) : fileSize;
    return "block " + std::to_string(*block) + ", " + DescribeInBlock(original, start, end - start, offset);
}

std::string DescribeOffset(std::span<const std::uint8_t> original, MessageFileKind kind, std::uint64_t offset) {
    platform::MemorySource source(original);
    return DescribeOffset(source, kind, offset);
}

FileVerdict DifferenceVerdict(platform::ByteSource& original, MessageFileKind kind, std::uint64_t offset,
                              std::uint64_t compiledSize) {
    std::string text = "differs at offset " + HexOffset(offset) + " (" + DescribeOffset(original, kind, offset) + ")";
    if (original.Size() != compiledSize) {
        text += ", original " + std::to_string(original.Size()) + " bytes, compiled " + std::to_string(compiledSize) +
                " bytes";
    }
    return {false, text};
}

FileVerdict CompareWithOriginal(std::span<const std::uint8_t> original, MessageFileKind kind,
                                std::span<const std::uint8_t> compiled) {
    // The usual verdict first, by the library's block compare.
    if (std::ranges::equal(original, compiled)) return {true, "identical"};
    const auto originalAt = std::mismatch(original.begin(), original.end(), compiled.begin(), compiled.end()).first;
    platform::MemorySource source(original);
    return DifferenceVerdict(source, kind, static_cast<std::uint64_t>(originalAt - original.begin()), compiled.size());
}

// FillerBlock must be built beforehand, because the compiler writes it after the table of every
// block that announces messages.
FileVerdict CompileAndCompare(std::span<const std::uint8_t> original, MessageFileKind kind, std::string script,
                              bool ansiShift) {
    platform::SeekableBuffer compiled;
    try {
        CompileInto(std::move(script), ansiShift, compiled);
    } catch (const platform::ConversionError& error) {
        // Only a conversion error becomes a verdict; other exceptions leave the function. The text
        // already carries its line and column from CompileInto.
        return {false, std::string("its script does not compile: ") + error.what()};
    }
    return CompareWithOriginal(original, kind, compiled.Bytes());
}

RoundTripSummary RunRoundTripCheckWithJobs(const std::filesystem::path& workDir, bool ansiShift,
                                           platform::LogSink& report, OrderedJobs jobs) {
    const std::filesystem::path source = workDir / "src";
    platform::RequireFolder(workDir);
    platform::RequireFolder(source);
    RoundTripSummary summary;
    // Each worker's script, image and read room are kept from file to file.
    std::vector<RoundTripRoom> rooms(std::max(1u, jobs.Jobs));
    const platform::FolderTree tree = platform::WalkFolderTree(source);
    for (const std::string& link : tree.Links) report.AppendLine(platform::SkippedLinkLine(link, "src"));
    for (const FilePass& pass : Passes) {
        const std::vector<std::string> names = platform::TreeMatches(tree, pass.Pattern);
        const FileCosts costs = CostsOfFiles(source, names, CheckCost);
        RunOrderedJobs<FileVerdict>(
            names.size(), jobs, report, [](std::size_t) { return true; },
            [&](std::size_t i, platform::LogSink&, unsigned worker, FileReservation& reservation) {
                FileVerdict verdict = CheckMessageFile(platform::PathInTree(source, names[i]), pass.Kind,
                                                       ansiShift, rooms[worker], &reservation);
                // A large file's rooms go with it, also those of a small file
                // grown large: kept, they would be held on every job. Swapped
                // out, as a string moved onto keeps its room.
                if (!MemoryBudget::KeepsRooms(reservation.Cost())) {
                    RoundTripRoom spent;
                    std::swap(rooms[worker], spent);
                }
                return verdict;
            },
            [&](std::size_t i, FileVerdict& verdict) {
                ++summary.Files;
                if (verdict.Identical) ++summary.Identical;
                report.AppendLine(names[i] + ": " + verdict.Text);
            },
            &costs);
    }
    if (summary.Files == 0) {
        // Named with "/" and in UTF-8 on every platform, like the file errors.
        const std::u8string folder = source.generic_u8string();
        report.AppendLine("no message files in " + std::string(folder.begin(), folder.end()));
    }
    return summary;
}

RoundTripSummary RunRoundTripCheck(const std::filesystem::path& workDir, bool ansiShift, platform::LogSink& report) {
    return RunRoundTripCheckWithJobs(workDir, ansiShift, report, {});
}

}  // namespace scrivolt
