#pragma once
// A binary output file built through a spilling image: seeks back over
// headers and tables cost no system call, and memory holds a window of the
// file only. Its temporary file is created on construction, so a file that
// cannot be created fails before any work is done; the target is replaced
// only by Close.
#include <filesystem>

#include "platform/seekable_buffer.h"
#include "platform/temporary_output.h"

namespace platform {

class OutputFile {
public:
    explicit OutputFile(std::filesystem::path path) : output_(std::move(path)) { buffer_.SpillInto(output_); }

    SeekableBuffer& Buffer() noexcept { return buffer_; }
    // Stores the image and puts it in place of the target; reports any failure.
    // An output never closed (a failure, a file not to be written) leaves the
    // target as it was.
    void Close();

private:
    TemporaryOutput output_;
    SeekableBuffer buffer_;
};

}  // namespace platform
