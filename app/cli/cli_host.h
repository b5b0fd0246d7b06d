#pragma once
// The batch host of the command line: log lines go to standard output.
#include <string_view>

#include "platform/standard_stream.h"
#include "run_control/batch_host.h"

namespace scrivolt {

class CliHost final : public BatchHost {
public:
    CliHost(platform::StandardStream& output, bool ansiShift) : output_(output), ansiShift_(ansiShift) {}

    void AppendLine(std::string_view line) override {
        output_.Write(line);
        output_.Write("\n");
    }
    // Between files the lines so far are shown, as the window shows them.
    void ProcessMessages() override { output_.Flush(); }
    bool AnsiShift() const override { return ansiShift_; }
    void SetStartControlsEnabled(bool) override {}
    void SetCloseCaption(std::string_view) override {}

private:
    platform::StandardStream& output_;
    bool ansiShift_;
};

}  // namespace scrivolt
