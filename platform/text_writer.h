#pragma once
// A buffered text file: written byte for byte with no line end or character
// conversion, flushed in large blocks into a temporary file that replaces the
// target only when closed. A writer never closed leaves the target as it was.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/target_comparison.h"
#include "platform/temporary_output.h"
#include "platform/text_sink.h"

namespace platform {

class TextWriter final : public TextSink {
public:
    explicit TextWriter(std::filesystem::path path);

    void Write(std::string_view text) override;
    // Flushes and puts the file in place; reports any failure.
    void Close();
    // The same, but a target that exists with other bytes is first renamed to
    // `backup` (replacing it); returns whether it was.
    bool CloseKeepingPrevious(const std::filesystem::path& backup);
    // CloseKeepingPrevious in two halves, so that the file can be finished on
    // one thread and put in place on another: Finish flushes and closes the
    // temporary file and returns whether the target exists with other bytes;
    // PutInPlace then renames such a target to `backup` and the file over it.
    bool Finish();
    void PutInPlace(const std::filesystem::path& backup, bool keepPrevious);

private:
    void Flush();

    TemporaryOutput output_;
    TargetComparison previous_;
    std::string buffer_;
};

}  // namespace platform
