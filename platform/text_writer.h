#pragma once
// A buffered text file: written byte for byte with no line end or character
// conversion, flushed in large blocks into a temporary file that replaces the
// target only when closed. A writer never closed leaves the target as it was,
// and so does one that wrote exactly the target's bytes: an unchanged file is
// not rewritten (no write, no rename, the same modification time).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/target_comparison.h"
#include "platform/temporary_output.h"
#include "platform/text_sink.h"

namespace platform {

// Room a writer borrows for its buffers while it writes, kept by the caller
// from file to file (one per thread), so that their pages are faulted in once
// rather than for every file.
struct WriterRoom {
    std::string Buffer;
    std::unique_ptr<char[]> Scratch;  // for comparing with the target
};

class TextWriter final : public TextSink {
public:
    explicit TextWriter(std::filesystem::path path);
    // The same, with the buffers of `room`, which get them back when the file
    // is finished (or closed); the room must outlive the writer until then
    // and serve no other writer meanwhile.
    TextWriter(std::filesystem::path path, WriterRoom& room);
    // The same, staged in `folder`, opened already (by OpenFolderInTree).
    TextWriter(std::filesystem::path path, WriterRoom& room, StagingFolder folder);

    void Write(std::string_view text) override;
    // Flushes and puts the file in place; reports any failure.
    void Close();
    // The same, but a target that exists with other bytes is first renamed to
    // `backup` (replacing it); returns whether it was.
    bool CloseKeepingPrevious(const std::filesystem::path& backup);
    // CloseKeepingPrevious in two halves, so that the file can be finished on
    // one thread and put in place on another: this flushes and closes the
    // temporary file and returns whether the target exists with other bytes
    // (true: there is a previous file to keep); PutInPlace then renames such
    // a target to `backup` and the file over it (over a target with the same
    // bytes it puts nothing).
    bool FinishReportingTargetDiffers();
    void PutInPlace(const std::filesystem::path& backup, bool keepPrevious);

private:
    void Flush();
    // Writes what was left unwritten while the target matched.
    void WriteUnwritten();
    // The buffers go back to the room once no more is written.
    void ReturnRoom() noexcept;

    TemporaryOutput output_;
    TargetComparison previous_;
    std::string buffer_;
    WriterRoom* room_ = nullptr;
    std::uint64_t written_ = 0;    // bytes stored in the temporary file, which is written at positions
    std::uint64_t unwritten_ = 0;  // flushed bytes that the target holds already
    bool unchanged_ = false;       // the target holds exactly the bytes written
};

}  // namespace platform
