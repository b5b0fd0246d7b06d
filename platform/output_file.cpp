/*
 * Finishes an output file: gathered bytes go out before the rename.
 */
#include "platform/output_file.h"

namespace platform {

void OutputFile::Close() {
    buffer_.Finish();
    output_.Commit();
}

}  // namespace platform
