#pragma once
// Standard output and standard error as streams of bytes: no platform turns a
// line feed into CR LF, so the programs print the same bytes everywhere.
// Buffered; written out by Flush and when the stream ends.
#include <string>
#include <string_view>

namespace platform {

enum class StreamId { Output, Error };

// How the bytes are meant when the stream is a Windows console: Utf8Text is
// shown as the text it encodes, whatever the console's code page; RawBytes go
// to the console unchanged. Redirected to a file or a pipe, both are bytes.
enum class StreamContent { Utf8Text, RawBytes };

class StandardStream {
public:
    StandardStream(StreamId id, StreamContent content) noexcept : id_(id), content_(content) {}
    ~StandardStream() { Flush(); }
    StandardStream(const StandardStream&) = delete;
    StandardStream& operator=(const StandardStream&) = delete;

    void Write(std::string_view bytes);
    // A stream that cannot be written (closed, full) loses its bytes; the
    // first failure is kept for Error, so that the program can say so.
    void Flush() noexcept;
    // The error number of the first failed write, 0 while none failed.
    int Error() const noexcept { return error_; }

private:
    StreamId id_;
    StreamContent content_;
    std::string buffer_;
    int error_ = 0;
};

}  // namespace platform
