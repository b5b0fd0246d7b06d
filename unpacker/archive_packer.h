#pragma once
// crateling pack [--archive DIR] FILES_DIR OUT_DIR: a new msg.arc in OUT_DIR
// whose entries are those of msg.arc in the working folder (or DIR), each
// replaced by the file that FILES_DIR holds for it
// (unpacker/replacement_match.h) unless that file holds the entry's bytes
// already, laid out as unpacker/pack_layout.h tells, written under a
// temporary name, read back and checked entry by entry
// (unpacker/archive_writer.h), and only then renamed into place.
#include <filesystem>
#include <functional>
#include <string>

#include "unpacker/console.h"
#include "unpacker/archive_writer.h"
#include "unpacker/pack_output.h"

namespace crateling {

// A file of FILES_DIR was ignored, or none matched an entry; the archive was
// written all the same.
inline constexpr int ExitIgnored = 3;

// What the tests may do to the output between writing a window of it and
// reading that window back, to see that a check that fails removes it.
struct PackSeams {
    AfterWindow AfterEachWindow;
};

// The folders of a pack run, UTF-8 as the command line gives them.
struct PackFolders {
    std::string Files;    // FILES_DIR
    std::string Out;      // OUT_DIR, made when missing
    std::string Archive;  // where arc.arc and msg.arc are; empty for the working folder
};

// Why the arguments cannot be packed with (FILES_DIR or the archive folder
// is no folder, OUT_DIR is no folder and cannot be made in its parent, or
// OUT_DIR/msg.arc is the input msg.arc by any name); empty when they can.
// Nothing is written either way.
std::string PackUsageProblem(const PackFolders& folders);

// Prints the run's lines to `console` and returns the process exit code.
int RunPack(const Console& console, const PackFolders& folders, const PackSeams& seams = {});

}  // namespace crateling
