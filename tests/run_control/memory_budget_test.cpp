// The memory budget's rules, alone and as the ordered jobs keep them: the
// large files under way never cost more than their share, nor the small ones
// more than theirs, small files still run side by side, and the log and the
// commits keep their order.
#include "run_control/memory_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "run_control/ordered_jobs.h"

namespace scrivolt {
namespace {

constexpr std::uint64_t MiB = 1u << 20;
// Taken from the class, so most sums here follow it; the case table of the ordered jobs below
// counts on 8 MiB.
constexpr std::uint64_t PerJob = MemoryBudget::PerJobBytes;

// Costs of files of `sizes` at `bytesPerByte`, as a batch counts them.
FileCosts CostsOf(const std::vector<std::uint64_t>& sizes, std::uint64_t bytesPerByte) {
    FileCosts costs;
    for (const std::uint64_t size : sizes) {
        costs.Each.push_back(size * bytesPerByte);
        // The plain size, not the cost: the large files' share is four times this, whatever the
        // bytes counted per byte of file.
        costs.LargestFile = std::max(costs.LargestFile, size);
    }
    return costs;
}

TEST(MemoryBudget, LargeFilesShareFourTimesTheLargestAndSmallOnesAFixedAmountPerJob) {
    // The large share is the greater of four times the largest size and the highest cost. 90 MiB
    // at 2 costs 180, less than 4 * 90 = 360, so 360 stands; 30 MiB at 6 costs 180, more than 4 *
    // 30 = 120, so 180 stands. The small share is PerJob for each job, with zero jobs taken as
    // one.
    const struct {
        const char* Case;
        FileCosts Costs;
        unsigned Jobs;
        std::uint64_t Large;
        std::uint64_t Small;
    } cases[] = {
        {"no files", {}, 4, 0, 4 * PerJob},
        {"four times the largest", CostsOf({3 * MiB, 90 * MiB, 40 * MiB}, 2), 8, 360 * MiB, 8 * PerJob},
        {"the costliest file when more", CostsOf({5 * MiB, 30 * MiB}, 6), 2, 180 * MiB, 2 * PerJob},
        {"no jobs counts as one", CostsOf({5 * MiB}, 1), 0, 20 * MiB, PerJob},
    };
    for (const auto& c : cases) {
        const MemoryBudget budget = MemoryBudget::For(c.Costs, c.Jobs);
        EXPECT_EQ(budget.LargeTotal(), c.Large) << c.Case;
        EXPECT_EQ(budget.SmallTotal(), c.Small) << c.Case;
    }
}

// A large file's cost below as what it takes from the large files' share,
// plus the part its job holds apart.
constexpr std::uint64_t Large(std::uint64_t fromShare) { return fromShare + PerJob; }

// Walks one budget through a chain of takes and gives, so each check depends on the ones before
// it. A Give must name the same cost as its Take, since the cost alone tells which share it goes
// back to and how much.
TEST(MemoryBudget, TakesWhatFitsItsShareAndAFileCostlierThanItsShareAsTheWhole) {
    const std::uint64_t large = 100 * MiB;
    MemoryBudget budget(large, 2 * PerJob);
    ASSERT_TRUE(budget.Fits(Large(60 * MiB)));
    budget.Take(Large(60 * MiB));
    EXPECT_TRUE(budget.Fits(Large(40 * MiB))) << "a large file takes only what is past its job's part";
    // 60 of the 100 MiB are taken, so 40 more just fit and 41 do not.
    EXPECT_FALSE(budget.Fits(Large(41 * MiB)));
    EXPECT_TRUE(budget.Fits(PerJob)) << "small files have a share of their own";
    budget.Take(PerJob);
    budget.Take(PerJob);
    // Two takes of PerJob fill the small share of 2 * PerJob to the last byte, so even a cost of
    // one byte has to wait, although 40 MiB of the large share are free.
    EXPECT_FALSE(budget.Fits(1)) << "and only that";
    EXPECT_TRUE(budget.Fits(Large(40 * MiB))) << "which large files leave alone";
    budget.Give(PerJob);
    EXPECT_TRUE(budget.Fits(1));
    // A cost past the share is charged as the whole share, here 100 MiB instead of 1000. Without
    // that limit such a file could not begin at all; with it, it waits only until the 60 MiB are
    // back.
    EXPECT_FALSE(budget.Fits(Large(1000 * MiB))) << "a file costlier than the share waits for all of it";
    budget.Give(Large(60 * MiB));
    ASSERT_TRUE(budget.Fits(Large(1000 * MiB))) << "and then runs, costing the whole";
    budget.Take(Large(1000 * MiB));
    // The cheapest large file, charged a single byte: its refusal shows that no byte of the share
    // is free.
    EXPECT_FALSE(budget.Fits(PerJob + 1));
    budget.Give(Large(1000 * MiB));
    EXPECT_TRUE(budget.Fits(Large(large)));
}

TEST(MemoryBudget, RoomsAreKeptOnlyForSmallFiles) {
    EXPECT_TRUE(MemoryBudget::KeepsRooms(0));
    // The bound belongs to the small side: a cost of exactly PerJob is still small, one byte more
    // is large.
    EXPECT_TRUE(MemoryBudget::KeepsRooms(PerJob));
    EXPECT_FALSE(MemoryBudget::KeepsRooms(PerJob + 1));
}

// FitsGrowth asks and Grow books without asking, so a caller that must not wait can skip the
// question and overdraw the share.
TEST(MemoryBudget, AFileThatGrowsTakesTheRestInItsNewShareAndTheOldestMayOverdrawIt) {
    const std::uint64_t large = 100 * MiB;
    MemoryBudget budget(large, 2 * PerJob);
    budget.Take(PerJob);
    budget.Take(PerJob);
    // The small share is full here, but that does not matter: the file leaves it and needs 60 MiB
    // of the large one.
    EXPECT_TRUE(budget.FitsGrowth(PerJob, Large(60 * MiB))) << "past a small file's cost into the large share";
    budget.Grow(PerJob, Large(60 * MiB));
    EXPECT_TRUE(budget.Fits(PerJob)) << "its small room given back";
    // From 60 to 100 MiB is a growth of 40, just what is free. Were the new cost counted whole,
    // the file would be competing with its own 60.
    EXPECT_TRUE(budget.FitsGrowth(Large(60 * MiB), Large(large))) << "growing within the share counts only the growth";
    EXPECT_FALSE(budget.FitsGrowth(PerJob, Large(41 * MiB)));
    EXPECT_TRUE(budget.FitsGrowth(PerJob, PerJob - 1)) << "a small file's growth within its share";
    // Charged as the whole share, 100 MiB, on top of the 60 already held: 160 of 100.
    budget.Grow(PerJob, Large(1000 * MiB));  // the oldest file, which never waits
    // With more held than the share has, total less held would wrap round in unsigned numbers and
    // let everything in; this check and the next would catch that.
    EXPECT_FALSE(budget.Fits(PerJob + 1)) << "overdrawn";
    EXPECT_FALSE(budget.FitsGrowth(Large(60 * MiB), Large(61 * MiB)));
    // 160 less 60 leaves 100 held, so the overdraft is paid off but nothing is free yet.
    budget.Give(Large(60 * MiB));
    EXPECT_FALSE(budget.Fits(PerJob + 1)) << "the whole share still held";
    budget.Give(Large(1000 * MiB));
    EXPECT_TRUE(budget.Fits(Large(large)));
    // Twice PerJob is past the bound for small files, so this asks the large share for one PerJob.
    EXPECT_TRUE(budget.Fits(2 * PerJob));
}

// Has no lock of its own: the tests rely on file lines and commits not reaching it at the same
// time.
class LineRecorder final : public platform::LogSink {
public:
    void AppendLine(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

struct BudgetedRun {
    std::vector<std::string> Log;
    // Begun and not yet committed, as the budget counts them.
    std::uint64_t MostLargeCost = 0;
    std::uint64_t MostSmallCost = 0;
    // Includes files that are prepared but wait for an earlier one to be committed, so it can
    // exceed the number of jobs.
    std::size_t MostFiles = 0;
};

// The files of `costs` on `jobs` jobs. A file waits a little for another to
// be under way beside it, so that files that may run side by side are seen to.
BudgetedRun RunWithCosts(const FileCosts& costs, unsigned jobs) {
    // Guards the three counters and the maxima in `run`, which the workers and the commits both
    // touch.
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t largeCost = 0;
    std::uint64_t smallCost = 0;
    std::size_t files = 0;
    BudgetedRun run;
    LineRecorder log;
    // Returns a reference, so that the worker adds to and the commit subtracts from the same
    // counter.
    const auto costShare = [&](std::size_t i) -> std::uint64_t& {
        return MemoryBudget::IsSmall(costs.Each[i]) ? smallCost : largeCost;
    };
    // What a file takes from its share: a large one, what is past its job's part.
    const auto charged = [&](std::size_t i) {
        // No limit to the share is needed here, because MemoryBudget::For makes the share at least
        // as large as the costliest file.
        return MemoryBudget::IsSmall(costs.Each[i]) ? costs.Each[i] : costs.Each[i] - PerJob;
    };
    RunOrderedJobs<std::size_t>(
        costs.Each.size(), {jobs}, log, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink& fileLog, unsigned) {
            std::unique_lock lock(mutex);
            costShare(i) += charged(i);
            ++files;
            run.MostLargeCost = std::max(run.MostLargeCost, largeCost);
            run.MostSmallCost = std::max(run.MostSmallCost, smallCost);
            run.MostFiles = std::max(run.MostFiles, files);
            changed.notify_all();
            // The wait lets go of the mutex, so another file can come in and count itself. It must
            // be limited, because in the case of one file at a time no second one comes.
            changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return files > 1; });
            fileLog.AppendLine("file " + std::to_string(i));
            return i;
        },
        [&](std::size_t i, std::size_t& result) {
            EXPECT_EQ(result, i);
            log.AppendLine("commit " + std::to_string(i));
            std::lock_guard lock(mutex);
            // Taken off only inside the commit, so the maxima stay within the shares only if the
            // budget holds a file's cost until its commit is done. Were it given back earlier, the
            // next file could be counted beside this one.
            costShare(i) -= charged(i);
            --files;
        },
        &costs);
    run.Log = log.Lines;
    return run;
}

TEST(MemoryBudget, OrderedJobsBeginAFileOnlyWhenItsCostFits) {
    constexpr unsigned Jobs = 8;  // more than the budget lets large files use
    const std::uint64_t large = 16 * MiB;
    const std::uint64_t small = 1 * MiB;
    // 16 MiB at 3 costs 48 and takes 40 of a share of 64, so a second does not fit. 40 MiB at 1
    // takes 32 of 160, so five fit. 3 MiB at 3 costs 9 and takes 1 of 12. The 24 small files would
    // all fit in their 64 MiB; their bound of 2 * Jobs is how far the run goes ahead of the
    // commits.
    const struct {
        const char* Case;
        FileCosts Costs;
        std::size_t MostFiles;       // at most this many under way
        std::size_t LeastMostFiles;  // and at some time at least this many
    } cases[] = {
        {"large files costing three times their size, one at a time", CostsOf(std::vector(6, large), 3), 1, 1},
        {"large files costing their size, each taking what is past its job's part: five at a time",
         CostsOf(std::vector(10, 40 * MiB), 1), 5, 2},
        {"files a little past a job's part, side by side: a mebibyte each of a share of twelve",
         CostsOf(std::vector(16, 3 * MiB), 3), 12, 2},
        {"small files side by side", CostsOf(std::vector(24, small), 1), 2 * Jobs, 2},
        {"files of a job's amount, one a job", CostsOf(std::vector(20, PerJob), 1), Jobs, 2},
        {"small files beside large ones", CostsOf({small, small, large, small, small, large, small, small}, 3),
         2 * Jobs, 2},
    };
    for (const auto& c : cases) {
        const BudgetedRun run = RunWithCosts(c.Costs, Jobs);
        const MemoryBudget budget = MemoryBudget::For(c.Costs, Jobs);
        EXPECT_LE(run.MostLargeCost, budget.LargeTotal()) << c.Case;
        EXPECT_LE(run.MostSmallCost, budget.SmallTotal()) << c.Case;
        EXPECT_LE(run.MostFiles, c.MostFiles) << c.Case;
        // Only two are asked for, not the full bound, since how many really meet depends on the
        // timing of the threads.
        EXPECT_GE(run.MostFiles, c.LeastMostFiles) << c.Case;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.Costs.Each.size(); ++i) {
            expected.push_back("file " + std::to_string(i));
            expected.push_back("commit " + std::to_string(i));
        }
        EXPECT_EQ(run.Log, expected) << c.Case;
    }
}

// Two files counted small that both grow far past the whole budget, the one
// named first before the other. What each file saw, in order.
std::vector<std::string> RunGrowing(std::size_t firstToGrow) {
    // Each file costs 1 MiB at first and so is small; the large share is 4 * 1 = 4 MiB. Grown to
    // 1000 MiB a file is charged all 4, so one grown file leaves no room for the other.
    const FileCosts costs = CostsOf({MiB, MiB}, 1);
    const std::uint64_t grown = 1000 * MiB;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    // Reads `events` without locking: the caller holds the mutex, as the wait conditions do.
    const auto happened = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) != events.end();
    };
    // Locks the mutex itself, so it must not be called with the mutex held.
    const auto record = [&](std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        changed.notify_all();
    };
    LineRecorder log;
    RunOrderedJobs<std::size_t>(
        2, {2}, log, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink&, unsigned, FileReservation& reservation) {
            const std::string other = "grown " + std::to_string(1 - i);
            if (i != firstToGrow) {
                std::unique_lock lock(mutex);
                // Fixes who grows first. The limit turns a growth that does not come into a failed
                // comparison instead of a hang.
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return happened(other); });
            }
            // Called with the mutex released: this may block, and the other file needs the mutex
            // to record its events meanwhile.
            reservation.GrowTo(grown);
            // The reservation tells the full cost, not the part of it that the share is charged.
            EXPECT_EQ(reservation.Cost(), grown);
            record("grown " + std::to_string(i));
            // Long enough for the other file to grow beside it, were it let.
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return happened(other); });
            return i;
        },
        [&](std::size_t i, std::size_t&) { record("commit " + std::to_string(i)); }, &costs);
    return events;
}

TEST(MemoryBudget, AGrowingFileWaitsForTheBudgetButTheOldestNeverWaits) {
    // In the second case file 0 must be let past the budget: file 1 holds the whole share until
    // its commit, and that comes only after the commit of file 0, so waiting would block both for
    // good.
    const struct {
        const char* Case;
        std::size_t FirstToGrow;
        std::vector<std::string> Events;
    } cases[] = {
        {"the younger file waits until the oldest gives its memory back", 0,
         {"grown 0", "commit 0", "grown 1", "commit 1"}},
        {"the oldest goes on beside a younger file that holds the budget", 1,
         {"grown 1", "grown 0", "commit 0", "commit 1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(RunGrowing(c.FirstToGrow), c.Events) << c.Case;
}

TEST(MemoryBudget, AFileWaitingToGrowIsLetGoWhenAnEarlierFileFails) {
    const FileCosts costs = CostsOf({MiB, MiB}, 1);
    std::mutex mutex;
    std::condition_variable changed;
    bool firstGrown = false;
    bool secondReturned = false;
    LineRecorder log;
    const auto run = [&] {
        RunOrderedJobs<std::size_t>(
            2, {2}, log, [](std::size_t) { return true; },
            [&](std::size_t i, platform::LogSink&, unsigned, FileReservation& reservation) -> std::size_t {
                if (i == 0) {
                    // The oldest file does not wait, and now holds the whole large share of 4 MiB.
                    reservation.GrowTo(1000 * MiB);
                    {
                        std::lock_guard lock(mutex);
                        firstGrown = true;
                    }
                    changed.notify_all();
                    // Long enough for the other file to be waiting for memory.
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    throw std::runtime_error("unreadable");
                }
                {
                    std::unique_lock lock(mutex);
                    // Needs no time limit, since file 0 sets the flag before it fails.
                    changed.wait(lock, [&] { return firstGrown; });
                }
                // Nothing gives this file its memory, so the call has to end by throwing when file
                // 0 fails; a plain return would set the flag below.
                reservation.GrowTo(1000 * MiB);
                secondReturned = true;
                return i;
            },
            [](std::size_t, std::size_t&) {}, &costs);
    };
    // That the run ends at all shows the waiting file was woken; left asleep, its worker would
    // never finish.
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_FALSE(secondReturned) << "the later file never got the memory that the failed one held";
}

}  // namespace
}  // namespace scrivolt
