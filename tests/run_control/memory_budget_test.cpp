// The memory budget's rules, alone and as the ordered jobs keep them: the
// files under way never cost more than the budget, small files still run
// side by side, and the log and the commits keep their order.
#include "run_control/memory_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "run_control/ordered_jobs.h"

namespace scrivolt {
namespace {

constexpr std::uint64_t MiB = 1u << 20;
constexpr std::uint64_t PerJob = MemoryBudget::PerJobBytes;

TEST(MemoryBudget, HoldsTheCostliestFileAndAFixedAmountPerJob) {
    const struct {
        const char* Case;
        std::vector<std::uint64_t> Costs;
        unsigned Jobs;
        std::uint64_t Total;
    } cases[] = {
        {"no files", {}, 4, 4 * PerJob},
        {"the costliest of several", {3 * MiB, 90 * MiB, 40 * MiB}, 8, 90 * MiB + 8 * PerJob},
        {"no jobs counts as one", {5 * MiB}, 0, 5 * MiB + PerJob},
    };
    for (const auto& c : cases) EXPECT_EQ(MemoryBudget::For(c.Costs, c.Jobs).Total(), c.Total) << c.Case;
}

TEST(MemoryBudget, TakesWhatFitsAndAFileLargerThanTheWholeAsTheWhole) {
    MemoryBudget budget(100);
    ASSERT_TRUE(budget.Fits(60));
    budget.Take(60);
    EXPECT_EQ(budget.Left(), 40u);
    EXPECT_TRUE(budget.Fits(40));
    EXPECT_FALSE(budget.Fits(41));
    EXPECT_FALSE(budget.Fits(1000)) << "a file larger than the budget waits for all of it";
    budget.Give(60);
    EXPECT_EQ(budget.Left(), 100u);
    ASSERT_TRUE(budget.Fits(1000)) << "and then runs, costing the whole";
    budget.Take(1000);
    EXPECT_EQ(budget.Left(), 0u);
    EXPECT_FALSE(budget.Fits(1));
    EXPECT_TRUE(budget.Fits(0));
    budget.Give(1000);
    EXPECT_EQ(budget.Left(), 100u);
}

TEST(MemoryBudget, RoomsAreKeptOnlyForFilesUpToTheAmountPerJob) {
    EXPECT_TRUE(MemoryBudget::KeepsRooms(0));
    EXPECT_TRUE(MemoryBudget::KeepsRooms(PerJob));
    EXPECT_FALSE(MemoryBudget::KeepsRooms(PerJob + 1));
}

class LineRecorder final : public platform::LogSink {
public:
    void AppendLine(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

struct BudgetedRun {
    std::vector<std::string> Log;
    std::uint64_t MostCostUnderWay = 0;  // begun and not yet committed
    std::size_t MostFilesUnderWay = 0;
};

// The files of `costs` on `jobs` jobs under the budget For(costs, jobs). A
// file waits a little for another to be under way beside it, so that files
// that may run side by side are seen to. What a file costs is counted from
// its beginning to its commit, as the budget counts it.
BudgetedRun RunWithCosts(const std::vector<std::uint64_t>& costs, unsigned jobs) {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t costUnderWay = 0;
    std::size_t filesUnderWay = 0;
    BudgetedRun run;
    LineRecorder log;
    RunOrderedJobs<std::size_t>(
        costs.size(), {jobs}, log, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink& fileLog, unsigned) {
            std::unique_lock lock(mutex);
            costUnderWay += costs[i];
            ++filesUnderWay;
            run.MostCostUnderWay = std::max(run.MostCostUnderWay, costUnderWay);
            run.MostFilesUnderWay = std::max(run.MostFilesUnderWay, filesUnderWay);
            changed.notify_all();
            changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return filesUnderWay > 1; });
            fileLog.AppendLine("file " + std::to_string(i));
            return i;
        },
        [&](std::size_t i, std::size_t& result) {
            EXPECT_EQ(result, i);
            log.AppendLine("commit " + std::to_string(i));
            std::lock_guard lock(mutex);
            costUnderWay -= costs[i];
            --filesUnderWay;
        },
        costs);
    run.Log = log.Lines;
    return run;
}

TEST(MemoryBudget, OrderedJobsBeginAFileOnlyWhenItsCostFits) {
    constexpr unsigned Jobs = 4;
    constexpr std::size_t Ahead = 2 * Jobs;  // prepared files may wait this far ahead of the commit
    const std::uint64_t large = 64 * MiB;  // more than the jobs' own amounts
    const std::uint64_t small = 1 * MiB;
    const struct {
        const char* Case;
        std::vector<std::uint64_t> Costs;
        std::size_t MostFiles;  // at most this many under way
        std::size_t LeastMostFiles;  // and at some time at least this many
    } cases[] = {
        {"equal large files, one at a time", std::vector<std::uint64_t>(6, large), 1, 1},
        {"files of 20 MiB, two at a time", std::vector<std::uint64_t>(6, 20 * MiB), 2, 2},
        {"small files side by side", std::vector<std::uint64_t>(12, small), Ahead, 2},
        {"small files around a large one", {small, small, large, small, small, large, small}, Ahead, 2},
    };
    for (const auto& c : cases) {
        const BudgetedRun run = RunWithCosts(c.Costs, Jobs);
        const std::uint64_t total = MemoryBudget::For(c.Costs, Jobs).Total();
        EXPECT_LE(run.MostCostUnderWay, total) << c.Case;
        EXPECT_LE(run.MostFilesUnderWay, c.MostFiles) << c.Case;
        EXPECT_GE(run.MostFilesUnderWay, c.LeastMostFiles) << c.Case;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.Costs.size(); ++i) {
            expected.push_back("file " + std::to_string(i));
            expected.push_back("commit " + std::to_string(i));
        }
        EXPECT_EQ(run.Log, expected) << c.Case;
    }
}

}  // namespace
}  // namespace scrivolt
