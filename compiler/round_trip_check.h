#pragma once
// The round-trip check: every message file of <workDir>/src is decompiled and
// compiled back in memory and compared with its own bytes. Writes nothing to
// disk; proves that an unedited script gives the game's file back.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_source.h"
#include "platform/log_sink.h"
#include "platform/text_sink.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt {

enum class MessageFileKind { MesBlock, BinContainer };

// The script that the decompile batch writes for `original`, made in memory
// with no log.
std::string DecompileInMemory(std::span<const std::uint8_t> original, MessageFileKind kind, bool ansiShift);

// The same into `script`, whose storage is reused from call to call. With
// `reservation`, a script that outgrows what it holds asks it for more
// before it grows.
void DecompileInMemory(std::span<const std::uint8_t> original, MessageFileKind kind, bool ansiShift,
                       std::string& script, FileReservation* reservation = nullptr);

// The same, written piece by piece to `script` as it is made.
void DecompileInMemory(std::span<const std::uint8_t> original, MessageFileKind kind, bool ansiShift,
                       platform::TextSink& script);

// The same for the file `original`, read as it is decompiled, a block at a
// time: memory never holds the file whole. A file that cannot be read raises
// platform::FileError. With `reservation`, a script that outgrows what it
// holds asks it for more before it grows.
void DecompileFile(const std::filesystem::path& original, MessageFileKind kind, bool ansiShift, std::string& script,
                   FileReservation* reservation = nullptr);

// The file that the compile batch writes for `script`, made in memory with no
// log. Raises platform::ConversionError where the
// compile batch would end, its text led by the field's "LINE:COLUMN: ".
std::vector<std::uint8_t> CompileInMemory(std::string script, bool ansiShift);

// The same for the script of one block, "{MES:nnnn}" (inside "{BIN:0001}"
// and "{/BIN}" when `container`), `messages` and "{/MES:0000}", where nnnn is
// `messageCount`: the messages, each with its end marker, are compiled where
// they lie rather than copied into such a script.
std::vector<std::uint8_t> CompileMessagesInMemory(std::string_view messages, std::uint16_t messageCount,
                                                  bool container, bool ansiShift);

// Both of the above in turn.
std::vector<std::uint8_t> RecompileInMemory(std::span<const std::uint8_t> original, MessageFileKind kind,
                                            bool ansiShift);

// Where `offset` lies in `original`, by the file's own tables:
// "block 0, message 3", "block 1, header" or "container header".
std::string DescribeOffset(std::span<const std::uint8_t> original, MessageFileKind kind, std::uint64_t offset);
// The same for the file that `original` reads, which is never held whole.
std::string DescribeOffset(platform::ByteSource& original, MessageFileKind kind, std::uint64_t offset);

struct FileVerdict {
    bool Identical;
    // "identical", or "differs at offset 0x1F2 (block 0, message 3)" followed
    // by the two sizes when they differ.
    std::string Text;
};
// The verdict for a compiled file of `compiledSize` bytes whose first byte
// other than the original's is at `offset`.
FileVerdict DifferenceVerdict(platform::ByteSource& original, MessageFileKind kind, std::uint64_t offset,
                              std::uint64_t compiledSize);
FileVerdict CompareWithOriginal(std::span<const std::uint8_t> original, MessageFileKind kind,
                                std::span<const std::uint8_t> compiled);

// Compiles `script` in memory and compares the result with `original`. A
// script that does not compile is a verdict too: "its script does not
// compile: LINE:COLUMN: " and the conversion error's text.
FileVerdict CompileAndCompare(std::span<const std::uint8_t> original, MessageFileKind kind, std::string script,
                              bool ansiShift);

struct RoundTripSummary {
    std::size_t Files = 0;
    std::size_t Identical = 0;
    bool AllIdentical() const noexcept { return Files == Identical; }
};

// Checks every "*.mes" and then every "message_*.bin" file of <workDir>/src,
// in the decompile batch's order, writing one line per file to `report`.
// A missing working folder or src is an input/output error, and input/output
// errors propagate; a script that does not compile is that file's verdict.
RoundTripSummary RunRoundTripCheck(const std::filesystem::path& workDir, bool ansiShift, platform::LogSink& report);
// The same with the files checked on `jobs` threads; the lines, their order
// and the failures are those of the one-by-one check.
RoundTripSummary RunRoundTripCheckWithJobs(const std::filesystem::path& workDir, bool ansiShift,
                                           platform::LogSink& report, OrderedJobs jobs);

}  // namespace scrivolt
