#pragma once
// A binary output file built in memory and stored in one write: seeks back over
// headers and tables cost no system call. Created (or replaced) on construction,
// so a file that cannot be created fails before any work is done.
#include <filesystem>

#include "platform/seekable_buffer.h"
#include "platform/native_file.h"

namespace platform {

class OutputFile {
public:
    explicit OutputFile(std::filesystem::path path);
    // An unclosed file (a batch ended by a failure) keeps the bytes written so far.
    ~OutputFile();

    SeekableBuffer& Buffer() noexcept { return buffer_; }
    // Stores the image and closes the file; reports a failure of either.
    void Close();

private:
    std::filesystem::path path_;
    NativeFile file_;
    SeekableBuffer buffer_;
};

}  // namespace platform
