#pragma once
// The log: every part of the program reports by appending one line of UTF-8 text.
#include <string_view>

namespace platform {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AppendLine(std::string_view line) = 0;
};

}  // namespace platform
