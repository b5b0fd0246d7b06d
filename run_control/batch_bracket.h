#pragma once
// The steps every batch keeps around its work: busy state at the start, the
// pump and the cancel test before each file, the end line and idle state at the
// end. A batch that a failure ends still returns its host to idle (without an
// end line) when the bracket goes out of scope. Either way the host first
// handles its pending events while still busy.
#include <string_view>

#include "run_control/batch_host.h"

namespace scrivolt {

class BatchBracket {
public:
    // Shows the host running, begins its run (busy, no cancel asked), then
    // logs the batch's first line.
    BatchBracket(BatchHost& host, std::string_view firstLine);
    ~BatchBracket();
    BatchBracket(const BatchBracket&) = delete;
    BatchBracket& operator=(const BatchBracket&) = delete;

    // Runs the pump; false when the user has asked the batch to stop.
    bool MayBeginNextFile();
    // Logs "...не всё." or "...всё." and returns the host to idle.
    void Finish();

private:
    void ReturnToIdle();
    void TurnIdle();

    BatchHost& host_;
    bool idle_ = false;
};

}  // namespace scrivolt
