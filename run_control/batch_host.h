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
    // The ANSI shift option (the "Конверт ASCII/ANSI" check box).
    virtual bool AnsiShift() const = 0;
    // Enables or disables the two start buttons and the check box together.
    virtual void SetStartControlsEnabled(bool enabled) = 0;
    // The caption of the close button ("Закрыть" or "Отмена").
    virtual void SetCloseCaption(std::string_view caption) = 0;
};

}  // namespace scrivolt
