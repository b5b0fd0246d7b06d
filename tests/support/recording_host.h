#pragma once
// A batch host for tests: records every log line and every change of the
// controls, and can run a hook inside the message pump.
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
    void SetStartControlsEnabled(bool enabled) override { StartControlsEnabled = enabled; }
    void SetCloseCaption(std::string_view caption) override { CloseCaption = caption; }

    std::vector<std::string> Log;
    int PumpCount = 0;
    std::function<void()> OnPump;
    bool StartControlsEnabled = true;
    std::string CloseCaption = "Закрыть";

private:
    bool ansiShift_;
};

}  // namespace testing_support
