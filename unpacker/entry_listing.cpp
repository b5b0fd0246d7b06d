/*
 * Prints one row per entry of msg.arc, joining the entry table with the directory's names by
 * index. The names are gathered once before the loop, and the work runs inside ReportingFailures,
 * which turns a NamedFailure or RuntimeFailure into a printed line and an exit code.
 */
#include "unpacker/entry_listing.h"

#include <optional>
#include <string>

#include "unpacker/entry_name.h"
#include "unpacker/failure.h"
#include "unpacker/failure_report.h"
#include "unpacker/message_archive.h"
#include "unpacker/output_target.h"

namespace crateling {

int RunList(const Console& console, const Console& error) {
    return ReportingFailures(console, [&] {
        // msg.arc alone still tells where each entry lies.
        const bool named = IdentityOf(DirectoryFileName).has_value();
        // An arc.arc that is found but fails its checks still ends the run here.
        const std::optional<ResourceDirectory> directory =
            named ? std::optional<ResourceDirectory>(LoadDirectory()) : std::nullopt;
        ArchiveFile archive = OpenMessageArchive();
        const EntryTable table(archive);
        const SectionNames names =
            directory ? NamesOfSection(*directory, ArchiveSection) : SectionNames({}, ArchiveSection);
        // Goes to `error`, so `console` carries nothing but entry rows for scripts.
        if (!named) error.Line("crateling: there is no arc.arc here, so the entries are listed without their names");
        std::string line;
        for (std::uint32_t entry = 0; entry < table.Count(); ++entry) {
            line = std::to_string(entry);
            line += '\t';
            line += std::to_string(table.DataOffset(entry));
            line += '\t';
            line += std::to_string(table.DataSize(entry));
            line += '\t';
            line += PrintableName(names.Find(entry));
            console.Line(line);
        }
        archive.Close(FailurePoint::ArchiveClose);
        return 0;
    });
}

}  // namespace crateling
