#include "platform/text_writer.h"

#include "platform/file_error.h"

namespace platform {

namespace {
constexpr std::size_t FlushThreshold = 256 * 1024;
}

TextWriter::TextWriter(std::filesystem::path path) : path_(std::move(path)) {
    if (const int error = file_.CreateForWriting(path_); error != 0) throw FileError("create", path_, error);
    buffer_.reserve(FlushThreshold + 4096);
}

TextWriter::~TextWriter() {
    if (file_.IsOpen() && !buffer_.empty()) (void)WriteAll(file_, buffer_.data(), buffer_.size());
}

void TextWriter::Write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= FlushThreshold) Flush();
}

void TextWriter::Flush() {
    if (const int error = WriteAll(file_, buffer_.data(), buffer_.size()); error != 0) {
        throw FileError("write", path_, error);
    }
    buffer_.clear();
}

void TextWriter::Close() {
    if (!file_.IsOpen()) return;
    if (const int error = WriteAll(file_, buffer_.data(), buffer_.size()); error != 0) {
        (void)file_.Close();
        throw FileError("write", path_, error);
    }
    buffer_.clear();
    if (const int error = file_.Close(); error != 0) throw FileError("close", path_, error);
}

}  // namespace platform
