#pragma once
// The batch host of the command line: log lines go to standard output.
#include <cstdio>
#include <string_view>

#include "app/run_control/batch_host.h"

namespace scrivolt {

class CliHost final : public BatchHost {
public:
    explicit CliHost(bool ansiShift) : ansiShift_(ansiShift) {}

    void AppendLine(std::string_view line) override {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    void ProcessMessages() override { std::fflush(stdout); }
    bool AnsiShift() const override { return ansiShift_; }
    void SetStartControlsEnabled(bool) override {}
    void SetCloseCaption(std::string_view) override {}

private:
    bool ansiShift_;
};

}  // namespace scrivolt
