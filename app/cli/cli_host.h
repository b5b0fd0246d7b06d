#pragma once
// The batch host of the command line: log lines go to standard output.
#include <string_view>

#include "platform/file_error.h"
#include "platform/standard_stream.h"
#include "run_control/batch_host.h"

namespace scrivolt {

// The name under which a failed write of the log is reported.
inline constexpr std::string_view StandardOutputName = "standard output";

class CliHost final : public BatchHost {
public:
    CliHost(platform::StandardStream& output, bool ansiShift) : output_(output), ansiShift_(ansiShift) {}

    void AppendLine(std::string_view line) override {
        output_.Write(line);
        output_.Write("\n");
    }
    // Between files the lines so far are shown, as the window shows them. A
    // log that cannot be written ends the batch: it is the only record of
    // the files' irregularities.
    void ProcessMessages() override {
        output_.Flush();
        if (const int error = output_.Error(); error != 0) throw platform::FileError("write", StandardOutputName, error);
    }
    bool AnsiShift() const override { return ansiShift_; }
    RunState& Run() override { return run_; }

private:
    platform::StandardStream& output_;
    bool ansiShift_;
    RunState run_;
};

}  // namespace scrivolt
