#pragma once
// The header and table of the new msg.arc, read back from the written file
// and taken field by field: each replaced entry's offset and size must be
// the layout's, every other byte the old archive's. The numbers come from
// the file and are set against the layout, never against the buffer the
// table was written from, so a field that buffer holds wrong (a byte of it
// left stale) is caught too.
#include <cstdint>
#include <vector>

#include "unpacker/pack_layout.h"
#include "unpacker/pack_output.h"
#include "unpacker/raw_file.h"

namespace crateling {

// `replacements` in table order, as planned into `layout`; `tableEnd` is
// 16 + 16 n. RuntimeFailure 154 at OutputCheck on any difference; the
// failures of reading msg.arc and the output.
void CheckWrittenTable(const PackOutput& output, const ArchiveFile& archive, std::uint64_t tableEnd,
                       const std::vector<Replacement>& replacements, const PackLayout& layout);

}  // namespace crateling
