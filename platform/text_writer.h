#pragma once
// A buffered text file: created or replaced, written byte for byte with no line
// end or character conversion, flushed in large blocks.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/text_sink.h"
#include "platform/unique_fd.h"

namespace platform {

class TextWriter final : public TextSink {
public:
    explicit TextWriter(std::filesystem::path path);
    // An unclosed writer (a batch ended by a failure) keeps what it can.
    ~TextWriter() override;

    void Write(std::string_view text) override;
    // Flushes and closes; reports a failure of either.
    void Close();

private:
    void Flush();

    std::filesystem::path path_;
    UniqueFd fd_;
    std::string buffer_;
};

// Writes all of `size` bytes to `fd` at its current position; false on failure (errno set).
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace platform
