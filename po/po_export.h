#pragma once
// Writes a PO file for each script of a working folder: DIR/po/NAME.po for
// DIR/txt/NAME.txt, through a temporary file; one equal to the file there
// already is not rewritten.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "po/script_messages.h"

namespace scrivolt::po {

struct ExportOptions {
    bool AnsiShift = false;
    std::optional<std::size_t> MaxWidth;
    std::string Generator;  // "scrivolt-cli 1.1.0.0"
    // Threads that prepare the files; the files and lines are those of one.
    unsigned Jobs = 1;
};

// The PO file of one script, as export writes it, handed to `write` a part at a time.
void WriteCatalog(std::string_view catalogName, std::string_view scriptName, const std::vector<PlacedMessage>& messages,
                  const ExportOptions& options, const std::function<void(std::string_view text)>& write);
// The scripts `names` of DIR/txt, or all of them. `onLine` gets a line for
// each file written, in the scripts' order. A file that cannot be read or
// written raises platform::FileError: the files before it are written, it
// and those after it are not.
void ExportWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                     const ExportOptions& options, const std::function<void(std::string_view line)>& onLine);

}  // namespace scrivolt::po
