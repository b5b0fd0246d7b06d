/*
 * Finishes the buffer first, since Commit then replaces the target.
 */
#include "platform/output_file.h"

namespace platform {

void OutputFile::Close() {
    (void)buffer_.FinishReportingUnchanged();
    output_.Commit();
}

}  // namespace platform
