#pragma once
// What a batch needs of the program that runs it: the window, the command line
// or a test. Every call comes from the batch's own thread.
#include "platform/log_sink.h"
#include "run_control/run_state.h"

namespace scrivolt {

class BatchHost : public platform::LogSink {
public:
    // Handles every pending window event, then returns.
    virtual void ProcessMessages() = 0;
    // Once at the batch's end, while it still counts as running: a window
    // handles the events that came during the last file now, so that a click
    // meant to cancel the batch never closes the window once it has ended.
    // A host without events has nothing to do.
    virtual void ProcessMessagesBeforeIdle() {}
    // The ANSI shift option (the "Конверт ASCII/ANSI" check box).
    virtual bool AnsiShift() const = 0;
    // The host's own run state: the batch sets it, the host's user asks to cancel.
    virtual RunState& Run() = 0;
    // A batch began (true) or ended (false); a window shows it in its controls.
    virtual void ShowBatchRunning(bool /*running*/) {}
};

}  // namespace scrivolt
