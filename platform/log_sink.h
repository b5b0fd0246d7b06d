#pragma once
// The log: every part of the program reports by appending one line of UTF-8 text.
#include <string_view>

namespace platform {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AppendLine(std::string_view line) = 0;
    // False for a log that keeps nothing: a caller may then leave a line
    // unmade, as the lint's compiles of a script of millions of unknown tags do.
    virtual bool TakesLines() const { return true; }
};

// The log of work whose lines are of no interest: the check's and the lint's
// own decompiles and compiles.
class SilentLog final : public LogSink {
public:
    void AppendLine(std::string_view) override {}
    bool TakesLines() const override { return false; }
};

}  // namespace platform
