/*
 * Joins each table entry with the name the directory gives its index. Directory, archive, table
 * and names are all obtained before the first row, so a reported failure in any of them stands
 * alone on the console.
 */
#include "unpacker/entry_listing.h"

#include <string>

#include "unpacker/entry_name.h"
#include "unpacker/failure.h"
#include "unpacker/failure_report.h"
#include "unpacker/message_archive.h"

namespace crateling {

int RunList(const Console& console) {
    return ReportingFailures(console, [&] {
        const ResourceDirectory directory = LoadDirectory();
        ArchiveFile archive = OpenMessageArchive();
        const EntryTable table(archive);
        const SectionNames names = NamesOfSection(directory, ArchiveSection);
        std::string line;
        for (std::uint32_t entry = 0; entry < table.Count(); ++entry) {
            line = std::to_string(entry);
            line += '\t';
            line += std::to_string(table.DataOffset(entry));
            line += '\t';
            line += std::to_string(table.DataSize(entry));
            line += '\t';
            // An index without a name gives an empty view, so its row ends right after the tab.
            line += PrintableName(names.Find(entry));
            console.Line(line);
        }
        archive.Close(FailurePoint::ArchiveClose);
        return 0;
    });
}

}  // namespace crateling
