#pragma once
// Whether a host's batch runs and whether its user asked it to stop. Each
// host owns one, so that two hosts (two windows, a test beside a window)
// never see each other's batches.
namespace scrivolt {

class RunState {
public:
    bool Busy() const noexcept { return busy_; }
    // Stays set after the batch ends, so that what follows it can tell a
    // cancelled batch from a finished one; the next batch clears it.
    bool CancelAsked() const noexcept { return cancelAsked_; }

    void Begin() noexcept {
        busy_ = true;
        cancelAsked_ = false;
    }
    void End() noexcept { busy_ = false; }
    // With no batch running there is nothing to stop.
    void AskToCancel() noexcept {
        if (busy_) cancelAsked_ = true;
    }

private:
    bool busy_ = false;
    bool cancelAsked_ = false;
};

}  // namespace scrivolt
