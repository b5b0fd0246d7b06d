#pragma once
// What a batch needs of the program that runs it: the window, the command line
// or a test. Every call comes from the batch's own thread.
#include <string_view>

#include "platform/log_sink.h"

namespace scrivolt {

class BatchHost : public platform::LogSink {
public:
    // Handles every pending window event, then returns.
    virtual void ProcessMessages() = 0;
    // Once at the batch's end, while it still counts as running: a window
    // handles the events that came during the last file now, so that a click
    // on "Отмена" cancels rather than closes once the button reads "Закрыть".
    // A host without events has nothing to do.
    virtual void ProcessMessagesBeforeIdle() {}
    // The ANSI shift option (the "Конверт ASCII/ANSI" check box).
    virtual bool AnsiShift() const = 0;
    // Enables or disables the two start buttons and the check box together.
    virtual void SetStartControlsEnabled(bool enabled) = 0;
    // The caption of the close button ("Закрыть" or "Отмена").
    virtual void SetCloseCaption(std::string_view caption) = 0;
};

}  // namespace scrivolt
