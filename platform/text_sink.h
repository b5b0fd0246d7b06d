#pragma once
// Where script text goes: a file on disk or a string in memory.
#include <string>
#include <string_view>

namespace platform {

class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void Write(std::string_view text) = 0;
};

class StringSink final : public TextSink {
public:
    void Write(std::string_view text) override { text_.append(text); }
    const std::string& Text() const noexcept { return text_; }
    std::string TakeText() noexcept { return std::move(text_); }

private:
    std::string text_;
};

}  // namespace platform
