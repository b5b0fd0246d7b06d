#include "platform/output_file.h"

#include "platform/file_error.h"

namespace platform {

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
    if (const int error = file_.CreateForWriting(path_); error != 0) throw FileError("create", path_, error);
}

OutputFile::~OutputFile() {
    if (file_.IsOpen()) (void)WriteAll(file_, buffer_.Bytes().data(), buffer_.Bytes().size());
}

void OutputFile::Close() {
    if (!file_.IsOpen()) return;
    const auto& bytes = buffer_.Bytes();
    if (const int error = WriteAll(file_, bytes.data(), bytes.size()); error != 0) {
        (void)file_.Close();
        throw FileError("write", path_, error);
    }
    if (const int error = file_.Close(); error != 0) throw FileError("close", path_, error);
}

}  // namespace platform
