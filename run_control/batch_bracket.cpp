#include "run_control/batch_bracket.h"

namespace scrivolt {

BatchBracket::BatchBracket(BatchHost& host, std::string_view firstLine) : host_(host) {
    host_.ShowBatchRunning(true);
    host_.Run().Begin();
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
    return !host_.Run().CancelAsked();
}

void BatchBracket::Finish() {
    host_.AppendLine(host_.Run().CancelAsked() ? "...не всё." : "...всё.");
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
    host_.Run().End();
    host_.ShowBatchRunning(false);
}

}  // namespace scrivolt
