#pragma once
// The round trip of one message file on disk, with storage that a worker
// keeps from file to file: the original is read a block at a time, and the
// compiled file is compared with it as it is made, so that memory holds the
// script whole and little else.
#include <filesystem>
#include <memory>
#include <string>

#include "compiler/round_trip_check.h"
#include "platform/seekable_buffer.h"

namespace scrivolt {

// A worker's rooms. Pages already touched cost no faults, so each keeps the
// size of the largest file so far.
struct RoundTripRoom {
    std::string Script;
    // A window of the compiled file while it is compared; the whole of it
    // only for a file that differs, to find where.
    platform::SeekableBuffer Image;
    std::unique_ptr<char[]> ReadRoom;  // for reading the original
};

// Decompiles the file `original` into the room's script and compiles it back,
// comparing as it goes. A script that does not compile is a verdict, as in
// CompileAndCompare; a file that cannot be read raises platform::FileError.
// With `reservation`, the script asks it for more as it outgrows it.
FileVerdict CheckMessageFile(const std::filesystem::path& original, MessageFileKind kind, bool ansiShift,
                             RoundTripRoom& room, FileReservation* reservation = nullptr);

// The same for the script already in the room, as it stands.
FileVerdict CompileAndCompareFile(const std::filesystem::path& original, MessageFileKind kind, bool ansiShift,
                                  RoundTripRoom& room);

}  // namespace scrivolt
