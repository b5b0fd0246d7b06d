#pragma once
// crateling pack FILES_DIR OUT_DIR: a new msg.arc in OUT_DIR whose entries
// are those of msg.arc in the working folder, each replaced by the file that
// FILES_DIR holds for it (unpacker/replacement_match.h), laid out as
// unpacker/pack_layout.h tells, written under a temporary name, read back and
// checked entry by entry (unpacker/archive_writer.h), and only then renamed
// into place.
#include <filesystem>
#include <functional>
#include <string>

#include "unpacker/console.h"
#include "unpacker/archive_writer.h"
#include "unpacker/pack_output.h"

namespace crateling {

// A file of FILES_DIR was ignored; the archive was written all the same.
inline constexpr int ExitIgnored = 3;

// What the tests may do to the output between writing a window of it and
// reading that window back, to see that a check that fails removes it.
struct PackSeams {
    AfterWindow AfterEachWindow;
};

// Why the arguments cannot be packed with (FILES_DIR or OUT_DIR is no
// folder, or OUT_DIR/msg.arc is the input msg.arc by any name); empty when
// they can. Nothing is written either way.
std::string PackUsageProblem(const std::string& filesFolder, const std::string& outFolder);

// Prints the run's lines to `console` and returns the process exit code.
// The folders are UTF-8, as the command line gives them.
int RunPack(const Console& console, const std::string& filesFolder, const std::string& outFolder,
            const PackSeams& seams = {});

}  // namespace crateling
