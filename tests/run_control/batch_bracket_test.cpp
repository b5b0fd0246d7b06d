// The bracket: the host handles its pending events while the batch still
// counts as running, then turns idle, on every way out of the batch; each host
// keeps its own run state.
#include "run_control/batch_bracket.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/recording_host.h"

namespace {

struct EndStepHost final : testing_support::RecordingHost {
    void ProcessMessagesBeforeIdle() override {
        Seen.push_back(std::string(Run().Busy() ? "busy" : "idle") + (ShownRunning ? ", shown running" : ", shown idle"));
        if (OnEndStep) OnEndStep();
    }
    std::vector<std::string> Seen;
    std::function<void()> OnEndStep;
};

TEST(BatchBracketTest, HandlesPendingEventsOnceWhileBusyOnEveryWayOut) {
    const std::vector<std::pair<const char*, std::function<void(scrivolt::BatchBracket&)>>> ends = {
        {"finished", [](scrivolt::BatchBracket& bracket) { bracket.Finish(); }},
        {"failed", [](scrivolt::BatchBracket&) { throw std::runtime_error("failure"); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        EndStepHost host;
        try {
            scrivolt::BatchBracket bracket(host, "BATCH");
            end(bracket);
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(host.Seen, std::vector<std::string>{"busy, shown running"});
        EXPECT_FALSE(host.Run().Busy());
        EXPECT_FALSE(host.ShownRunning);
    }
}

TEST(BatchBracketTest, ACancelInTheEndStepKeepsTheEndLineAndTurnsIdle) {
    EndStepHost host;
    host.OnEndStep = [&host] { host.Run().AskToCancel(); };
    {
        scrivolt::BatchBracket bracket(host, "BATCH");
        EXPECT_TRUE(bracket.MayBeginNextFile());
        bracket.Finish();
    }
    // The batch did its work: the click came too late to stop any of it.
    EXPECT_EQ(host.Log, (std::vector<std::string>{"BATCH", "...всё."}));
    EXPECT_TRUE(host.Run().CancelAsked());
    EXPECT_FALSE(host.Run().Busy());
}

TEST(BatchBracketTest, AFailingEndStepStillTurnsIdle) {
    EndStepHost host;
    host.OnEndStep = [] { throw std::runtime_error("pump failed"); };
    {
        scrivolt::BatchBracket bracket(host, "BATCH");
        EXPECT_THROW(bracket.Finish(), std::runtime_error);
    }
    EXPECT_EQ(host.Seen.size(), 1u);
    EXPECT_FALSE(host.Run().Busy());
    EXPECT_FALSE(host.ShownRunning);
}

// Hosts side by side (two windows, a test beside the window) each keep their
// own run: a batch that begins, is cancelled and ends on one leaves the
// other's batch running to its end.
TEST(BatchBracketTest, TwoHostsKeepTheirOwnRunState) {
    testing_support::RecordingHost window;
    testing_support::RecordingHost other;
    bool otherRan = false;
    window.OnPump = [&] {
        if (otherRan) return;
        otherRan = true;
        scrivolt::BatchBracket bracket(other, "OTHER");
        other.Run().AskToCancel();
        EXPECT_FALSE(bracket.MayBeginNextFile());
        bracket.Finish();
    };
    std::vector<int> busyPerFile;
    {
        scrivolt::BatchBracket bracket(window, "BATCH");
        for (const char* file : {"FILE1", "FILE2"}) {
            if (!bracket.MayBeginNextFile()) break;
            window.AppendLine(file);
            busyPerFile.push_back(window.Run().Busy());
        }
        bracket.Finish();
    }
    EXPECT_EQ(window.Log, (std::vector<std::string>{"BATCH", "FILE1", "FILE2", "...всё."}));
    EXPECT_EQ(busyPerFile, (std::vector<int>{1, 1}));
    EXPECT_EQ(other.Log, (std::vector<std::string>{"OTHER", "...не всё."}));
    EXPECT_TRUE(other.Run().CancelAsked());
    EXPECT_FALSE(window.Run().CancelAsked());
    // Idle, a host has no batch to stop: the ask is not kept for the next one.
    window.Run().AskToCancel();
    EXPECT_FALSE(window.Run().CancelAsked());
}

}  // namespace
