#pragma once
// A batch host for tests: records every log line and whether it shows a batch
// running, and can run a hook inside the message pump.
#include <functional>
#include <string>
#include <vector>

#include "run_control/batch_host.h"

namespace testing_support {

class RecordingHost : public scrivolt::BatchHost {
public:
    explicit RecordingHost(bool ansiShift = false) : ansiShift_(ansiShift) {}

    void AppendLine(std::string_view line) override { Log.emplace_back(line); }
    void ProcessMessages() override {
        ++PumpCount;
        if (OnPump) OnPump();
    }
    bool AnsiShift() const override { return ansiShift_; }
    scrivolt::RunState& Run() override { return run_; }
    void ShowBatchRunning(bool running) override { ShownRunning = running; }

    std::vector<std::string> Log;
    int PumpCount = 0;
    std::function<void()> OnPump;
    bool ShownRunning = false;

private:
    bool ansiShift_;
    scrivolt::RunState run_;
};

}  // namespace testing_support
