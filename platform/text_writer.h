#pragma once
// A buffered text file: created or replaced, written byte for byte with no line
// end or character conversion, flushed in large blocks.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/text_sink.h"
#include "platform/native_file.h"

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
    NativeFile file_;
    std::string buffer_;
};

}  // namespace platform
