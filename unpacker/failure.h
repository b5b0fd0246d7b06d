#pragma once
// How a run of Crateling ends early. A named failure prints its one line and
// ends with its own exit code; any other failure ends with the run-time error
// report, whose number is also the exit code. Both propagate to the top of the
// run, which prints and returns the code.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace crateling {

// Run-time error numbers that are Crateling's own; all others are errno values.
inline constexpr int ErrorShortRead = 100;
inline constexpr int ErrorShortWrite = 101;
// The output, read back, does not hold the bytes that were meant for it.
inline constexpr int ErrorOutputMismatch = 154;
inline constexpr int ErrorTableTooLong = 201;
inline constexpr int ErrorNoMemory = 203;

// Where a run-time error was detected; printed as eight hexadecimal digits.
// The high half names the stage: 1 the directory, 2 msg.arc, 3 an output file,
// 4 the files that pack puts into the archive.
enum class FailurePoint : std::uint32_t {
    ArcSignatureRead = 0x00010001,
    ArcSize = 0x00010002,
    ArcTrailerRead = 0x00010004,
    DirectoryMemory = 0x00010006,
    DirectoryStreamClose = 0x00010007,
    NameTableMemory = 0x00010008,
    ArchiveHeaderRead = 0x00020001,
    EntryTableLength = 0x00020002,
    EntryTableMemory = 0x00020003,
    EntryTableRead = 0x00020004,
    EntryMemory = 0x00020005,
    EntryRead = 0x00020006,
    ArchiveClose = 0x00020007,
    ArchiveSize = 0x00020008,
    PackMemory = 0x00020009,
    OutputCreate = 0x00030001,
    OutputWrite = 0x00030002,
    OutputClose = 0x00030003,
    OutputRename = 0x00030004,
    OutputReadBack = 0x00030005,
    OutputCheck = 0x00030006,
    OutputTooLarge = 0x00030007,
    FilesFolderOpen = 0x00040001,
    FilesFolderRead = 0x00040002,
    ReplacementOpen = 0x00040003,
    ReplacementRead = 0x00040004,
    ReplacementTooLarge = 0x00040006,
    ReplacementChanged = 0x00040007,
};

// A failure with its own console line and exit code (1, 2 or 4).
class NamedFailure : public std::runtime_error {
public:
    NamedFailure(const char* line, int exitCode) : std::runtime_error(line), exitCode_(exitCode) {}
    int ExitCode() const noexcept { return exitCode_; }

private:
    int exitCode_;
};

inline constexpr const char* ArcFileErrorLine = "arc.arc - Error!";
inline constexpr int ArcFileExitCode = 1;
inline constexpr const char* DirectoryErrorLine = "ARC - Error!";
inline constexpr int DirectoryExitCode = 2;
inline constexpr const char* MessageArchiveErrorLine = "msg.arc - Error!";
inline constexpr int MessageArchiveExitCode = 4;

// Any other failure: a file step, a short read or write, or memory.
class RuntimeFailure : public std::runtime_error {
public:
    RuntimeFailure(int errorNumber, FailurePoint point);

    // Only the low 8 bits are reported, as the exit code can hold no more.
    int ErrorNumber() const noexcept { return errorNumber_; }
    FailurePoint Point() const noexcept { return point_; }

private:
    int errorNumber_;
    FailurePoint point_;
};

// Throws RuntimeFailure with the current errno.
[[noreturn]] void ThrowSystemFailure(FailurePoint point);

// "Runtime error" + number right-aligned in three columns + " at " + eight hex digits.
std::string RuntimeErrorLine(int errorNumber, FailurePoint point);

}  // namespace crateling
