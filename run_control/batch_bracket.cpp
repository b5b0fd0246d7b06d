#include "run_control/batch_bracket.h"

#include "run_control/run_flags.h"

namespace scrivolt {

BatchBracket::BatchBracket(BatchHost& host, std::string_view firstLine) : host_(host) {
    host_.SetStartControlsEnabled(false);
    host_.SetCloseCaption(CloseCaptionBusy);
    busy = 1;
    cancel = 0;
    host_.AppendLine(firstLine);
}

BatchBracket::~BatchBracket() {
    try {
        ReturnToIdle();
    } catch (...) {
        // Only the pump can fail here; the host is idle all the same, and a
        // failure already under way is the one to report.
    }
}

bool BatchBracket::MayBeginNextFile() {
    host_.ProcessMessages();
    return cancel == 0;
}

void BatchBracket::Finish() {
    host_.AppendLine(cancel != 0 ? "...не всё." : "...всё.");
    ReturnToIdle();
}

void BatchBracket::ReturnToIdle() {
    if (idle_) return;
    idle_ = true;
    try {
        host_.ProcessMessagesBeforeIdle();
    } catch (...) {
        TurnIdle();
        throw;
    }
    TurnIdle();
}

void BatchBracket::TurnIdle() {
    host_.SetCloseCaption(CloseCaptionIdle);
    busy = 0;
    host_.SetStartControlsEnabled(true);
}

}  // namespace scrivolt
