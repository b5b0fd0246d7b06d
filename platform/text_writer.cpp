#include "platform/text_writer.h"

#include <cerrno>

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

TextWriter::TextWriter(std::filesystem::path path, WriterRoom& room, StagingFolder folder)
    : output_(std::move(path), std::move(folder)), previous_(output_.Target(), std::move(room.Scratch)), room_(&room) {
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
    // While the target matches, the bytes need not be written: if it turns
    // out the same, the file is left as it is.
    if (previous_.SameSoFar()) {
        unwritten_ += buffer_.size();
    } else {
        WriteUnwritten();
        output_.WriteAt(written_, buffer_.data(), buffer_.size());
        written_ += buffer_.size();
    }
    buffer_.clear();
}

void TextWriter::WriteUnwritten() {
    if (unwritten_ == 0) return;
    previous_.CopyMatchedInto(output_, unwritten_);
    written_ = unwritten_;
    unwritten_ = 0;
}

void TextWriter::Close() {
    (void)FinishReportingTargetDiffers();
    if (!unchanged_) output_.Commit();
}

bool TextWriter::CloseKeepingPrevious(const std::filesystem::path& backup) {
    const bool keep = FinishReportingTargetDiffers();
    PutInPlace(backup, keep);
    return keep;
}

bool TextWriter::FinishReportingTargetDiffers() {
    Flush();
    const bool differs = previous_.Differs();
    // Still the same once the sizes are compared too: a longer target, whose
    // start matched all that was written, differs after all.
    unchanged_ = previous_.SameSoFar();
    if (!unchanged_) WriteUnwritten();
    previous_.Release();
    if (unchanged_) output_.Discard();
    else output_.Close();
    ReturnRoom();
    return differs;
}

void TextWriter::PutInPlace(const std::filesystem::path& backup, bool keepPrevious) {
    if (unchanged_) return;  // the target stays; the temporary file is gone
    if (keepPrevious) {
        // A target gone meanwhile (another program on the folder put it aside
        // first) leaves nothing to keep.
        if (const int error = output_.RenameTargetTo(backup); error != 0 && error != ENOENT) {
            throw FileError("replace", backup, error);
        }
    }
    output_.Commit();
}

}  // namespace platform
