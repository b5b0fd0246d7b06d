// Files prepared on several threads and put in place in order: what the log
// and the commits see must be what the one-by-one run gives, also when a file
// fails or the run is stopped.
#include "run_control/ordered_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace scrivolt {
namespace {

class LineRecorder final : public platform::LogSink {
public:
    void AppendLine(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

struct Outcome {
    std::vector<std::string> Log;  // commits appear in it as "commit N"
    std::string Failure;
};

// Ten files; file `failing` fails after its first line, file `stopBefore`
// is not begun. Later files take less time, so that workers finish out of order.
Outcome RunTenFiles(unsigned jobs, std::size_t failing, std::size_t stopBefore) {
    LineRecorder log;
    Outcome outcome;
    try {
        RunOrderedJobs<std::string>(
            10, {jobs}, log, [&](std::size_t i) { return i != stopBefore; },
            [&](std::size_t i, platform::LogSink& fileLog, unsigned worker) {
                EXPECT_LT(worker, std::max(1u, jobs));
                std::this_thread::sleep_for(std::chrono::milliseconds(10 - i));
                fileLog.AppendLine("file " + std::to_string(i));
                if (i == failing) throw std::runtime_error("failed at " + std::to_string(i));
                fileLog.AppendLine("done " + std::to_string(i));
                return "result " + std::to_string(i);
            },
            [&](std::size_t i, std::string& result) {
                EXPECT_EQ(result, "result " + std::to_string(i));
                log.AppendLine("commit " + std::to_string(i));
            });
    } catch (const std::runtime_error& failure) {
        outcome.Failure = failure.what();
    }
    outcome.Log = log.Lines;
    return outcome;
}

TEST(OrderedJobs, SeveralJobsLogAndCommitAsOneJobDoes) {
    constexpr std::size_t None = 99;
    const struct {
        const char* Case;
        std::size_t Failing;
        std::size_t StopBefore;
    } cases[] = {
        {"every file", None, None},
        {"file 4 fails", 4, None},
        {"the first file fails", 0, None},
        {"stopped before file 6", None, 6},
        {"stopped before the failing file", 7, 7},
    };
    for (const auto& c : cases) {
        const Outcome one = RunTenFiles(1, c.Failing, c.StopBefore);
        for (const unsigned jobs : {2u, 4u, 16u}) {
            const Outcome many = RunTenFiles(jobs, c.Failing, c.StopBefore);
            EXPECT_EQ(many.Log, one.Log) << c.Case << ", " << jobs << " jobs";
            EXPECT_EQ(many.Failure, one.Failure) << c.Case << ", " << jobs << " jobs";
        }
    }
    // The one-by-one run itself: the failing file's first line, then nothing more.
    const Outcome failed = RunTenFiles(1, 2, None);
    EXPECT_EQ(failed.Log, (std::vector<std::string>{"file 0", "done 0", "commit 0", "file 1", "done 1", "commit 1",
                                                     "file 2"}));
    EXPECT_EQ(failed.Failure, "failed at 2");
}

// The workers keep a bounded distance ahead of the commits.
TEST(OrderedJobs, WorkersStayAFewFilesAhead) {
    LineRecorder log;
    std::atomic<std::size_t> prepared{0};
    std::size_t mostAhead = 0;
    RunOrderedJobs<int>(
        200, {4}, log, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink&, unsigned) {
            ++prepared;
            return static_cast<int>(i);
        },
        [&](std::size_t i, int&) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            mostAhead = std::max(mostAhead, prepared.load() - (i + 1));
        });
    EXPECT_EQ(prepared.load(), 200u);
    EXPECT_LE(mostAhead, 8u);
}

// Kept lines fill blocks of the pool and cross their bounds; a line longer
// than a block has its own. Blocks given back and taken again hold nothing
// of their earlier lines.
TEST(OrderedJobs, KeptLinesComeBackWholeThroughReusedBlocks) {
    LogBlockPool pool;
    const std::string longLine(LogBlockPool::BlockSize + 100, 'x');
    std::vector<std::string> written;
    for (int i = 0; i < 5000; ++i) written.push_back("line " + std::to_string(i) + std::string(i % 37, '.'));
    written.insert(written.begin() + 2500, longLine);
    written.push_back("");  // an empty line is a line
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        KeptLogLines kept(pool);
        for (const auto& line : written) kept.AppendLine(line);
        LineRecorder log;
        kept.LogTo(log);
        EXPECT_EQ(log.Lines, written);
        kept.GiveBack();
        written.resize(written.size() / 2);  // the second round reuses more blocks than it needs
    }
}

}  // namespace
}  // namespace scrivolt
