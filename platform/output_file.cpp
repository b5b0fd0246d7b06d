#include "platform/output_file.h"

namespace platform {

void OutputFile::Close() {
    Store();
    PutInPlace();
}

void OutputFile::Store() {
    const auto& bytes = buffer_.Bytes();
    output_.Write(bytes.data(), bytes.size());
    output_.Close();
}

void OutputFile::PutInPlace() { output_.Commit(); }

}  // namespace platform
