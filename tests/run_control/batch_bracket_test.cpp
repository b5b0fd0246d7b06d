// The bracket's end step: the host handles its pending events while the batch
// still counts as running, then turns idle, on every way out of the batch.
#include "run_control/batch_bracket.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_control/run_flags.h"
#include "tests/support/recording_host.h"

namespace {

// Captures, at the moment the end step runs, the busy flag, the close caption and the state of the
// start controls as one string, such as "1 Отмена disabled".
struct EndStepHost final : testing_support::RecordingHost {
    void ProcessMessagesBeforeIdle() override {
        Seen.push_back(std::to_string(scrivolt::busy) + " " + CloseCaption + (StartControlsEnabled ? " enabled" : " disabled"));
        // The snapshot is taken before the hook, so a hook that throws still leaves its entry in
        // Seen.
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
            // The failing case never reaches Finish, so its end step can only come from the
            // bracket's destructor, which runs during unwinding, before the catch.
            end(bracket);
        } catch (const std::runtime_error&) {
        }
        // Comparing with a vector of exactly one entry catches a skipped end step as well as one
        // run by both Finish and the destructor.
        EXPECT_EQ(host.Seen, std::vector<std::string>{"1 Отмена disabled"});
        EXPECT_EQ(scrivolt::busy, 0);
        EXPECT_EQ(host.CloseCaption, "Закрыть");
        EXPECT_TRUE(host.StartControlsEnabled);
    }
}

TEST(BatchBracketTest, ACancelInTheEndStepKeepsTheEndLineAndTurnsIdle) {
    EndStepHost host;
    // The hook fires inside the end step, so MayBeginNextFile below is asked before cancel is set.
    host.OnEndStep = [] { scrivolt::cancel = 1; };
    {
        scrivolt::BatchBracket bracket(host, "BATCH");
        EXPECT_TRUE(bracket.MayBeginNextFile());
        bracket.Finish();
    }
    // The batch did its work: the click came too late to stop any of it.
    EXPECT_EQ(host.Log, (std::vector<std::string>{"BATCH", "...всё."}));
    EXPECT_EQ(scrivolt::cancel, 1);
    EXPECT_EQ(scrivolt::busy, 0);
}

TEST(BatchBracketTest, AFailingEndStepStillTurnsIdle) {
    EndStepHost host;
    host.OnEndStep = [] { throw std::runtime_error("pump failed"); };
    {
        scrivolt::BatchBracket bracket(host, "BATCH");
        EXPECT_THROW(bracket.Finish(), std::runtime_error);
    }
    // One entry means that the destructor, running after Finish threw, did not pump a second time.
    EXPECT_EQ(host.Seen.size(), 1u);
    EXPECT_EQ(scrivolt::busy, 0);
    EXPECT_EQ(host.CloseCaption, "Закрыть");
    EXPECT_TRUE(host.StartControlsEnabled);
}

}  // namespace
