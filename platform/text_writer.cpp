#include "platform/text_writer.h"

#include "platform/file_error.h"

namespace platform {

namespace {
constexpr std::size_t FlushThreshold = 256 * 1024;
}

TextWriter::TextWriter(std::filesystem::path path) : output_(std::move(path)), previous_(output_.Target()) {
    buffer_.reserve(FlushThreshold + 4096);
}

TextWriter::TextWriter(std::filesystem::path path, WriterRoom& room)
    : output_(std::move(path)), previous_(output_.Target(), std::move(room.Scratch)), room_(&room) {
    buffer_.swap(room.Buffer);
    buffer_.clear();
    buffer_.reserve(FlushThreshold + 4096);
}

void TextWriter::ReturnRoom() noexcept {
    if (room_ == nullptr) return;
    room_->Buffer.swap(buffer_);
    room_->Scratch = previous_.ReleaseScratch();
    room_ = nullptr;
}

void TextWriter::Write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= FlushThreshold) Flush();
}

void TextWriter::Flush() {
    previous_.Compare(buffer_.data(), buffer_.size());
    output_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void TextWriter::Close() {
    Flush();
    ReturnRoom();
    output_.Commit();
}

bool TextWriter::CloseKeepingPrevious(const std::filesystem::path& backup) {
    const bool keep = Finish();
    PutInPlace(backup, keep);
    return keep;
}

bool TextWriter::Finish() {
    Flush();
    output_.Close();
    const bool differs = previous_.Differs();
    ReturnRoom();
    return differs;
}

void TextWriter::PutInPlace(const std::filesystem::path& backup, bool keepPrevious) {
    if (keepPrevious) {
        if (const int error = RenameOver(output_.Target(), backup); error != 0) throw FileError("replace", backup, error);
    }
    output_.Commit();
}

}  // namespace platform
