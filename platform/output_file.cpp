#include "platform/output_file.h"

namespace platform {

void OutputFile::Close() {
    const auto& bytes = buffer_.Bytes();
    output_.Write(bytes.data(), bytes.size());
    output_.Commit();
}

}  // namespace platform
