#pragma once
// Files of a batch taken on several threads, with everything the user sees in
// the order of the one-by-one batch. Each file is prepared on a worker (read,
// converted, written to its temporary output, its log lines kept), and put in
// place on the batch's own thread strictly in file order: its log lines are
// logged, its output renamed over the target. A failure of file k is raised
// when k's turn comes, so the files before it are in place and those after it
// are not; their temporary outputs go with their prepared results.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/large_blocks.h"
#include "platform/log_sink.h"
#include "run_control/memory_budget.h"

namespace scrivolt {

// Room for kept log lines, in blocks that go back to the pool once their
// lines are logged: a batch that logs a great deal then touches the pages of
// its log room once, rather than fresh pages for every file as a growing
// string would, each copied as it grows.
class LogBlockPool {
public:
    static constexpr std::size_t BlockSize = 64 * 1024;

    std::string Take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                std::string block = std::move(free_.back());
                free_.pop_back();
                return block;
            }
        }
        return NewBlock();
    }
    static std::string NewBlock() {
        std::string block;
        block.reserve(BlockSize);
        return block;
    }
    void Give(std::string block) {
        block.clear();
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(block));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> free_;
};

// The log lines of a file prepared ahead of its turn, kept until they can be
// logged in order.
class KeptLogLines final : public platform::LogSink {
public:
    KeptLogLines() = default;
    explicit KeptLogLines(LogBlockPool& pool) : pool_(&pool) {}

    void AppendLine(std::string_view line) override {
        // A line longer than a block has a block of its own, grown to fit.
        if (blocks_.empty() || blocks_.back().size() + line.size() + 1 > blocks_.back().capacity()) {
            blocks_.push_back(pool_ != nullptr ? pool_->Take() : LogBlockPool::NewBlock());
        }
        blocks_.back() += line;
        blocks_.back() += '\n';
    }
    void LogTo(platform::LogSink& log) const {
        for (const std::string& block : blocks_) {
            for (std::size_t start = 0; start < block.size();) {
                const std::size_t end = block.find('\n', start);
                log.AppendLine(std::string_view(block).substr(start, end - start));
                start = end + 1;
            }
        }
    }
    // The blocks go back to the pool; the lines are gone.
    void GiveBack() {
        if (pool_ != nullptr)
            for (std::string& block : blocks_) pool_->Give(std::move(block));
        blocks_.clear();
    }

private:
    LogBlockPool* pool_ = nullptr;
    std::vector<std::string> blocks_;
};

struct OrderedJobs {
    // Threads that prepare files; 1 prepares each file just before its turn,
    // on the batch's thread.
    unsigned Jobs = 1;
};

// What a file being prepared holds of its batch's memory budget. A job that
// finds its file costlier than it was counted (a damaged file's script can be
// thousands of times the file) asks here for the rest before it takes it.
class FileReservation {
public:
    // Holds `cost` for the file in all once it fits what the other files
    // under way leave. The oldest file not yet committed goes on at once:
    // the commit waits for it, so it never waits for a later file. Does
    // nothing for a cost not above Cost().
    virtual void GrowTo(std::uint64_t cost) = 0;
    // What the file holds: its counted cost, or more once grown.
    std::uint64_t Cost() const noexcept { return cost_; }

protected:
    explicit FileReservation(std::uint64_t cost) noexcept : cost_(cost) {}
    ~FileReservation() = default;
    std::uint64_t cost_;
};

namespace ordered_jobs_detail {

// One job prepares one file at a time: nothing to wait for.
class SoleFileReservation final : public FileReservation {
public:
    explicit SoleFileReservation(std::uint64_t cost) noexcept : FileReservation(cost) {}
    void GrowTo(std::uint64_t cost) override { cost_ = std::max(cost_, cost); }
};

// Raised in a file that waits for memory when the batch stops: its result
// would be dropped anyway.
struct BatchStopped {};

}  // namespace ordered_jobs_detail

// For each index below `count`, in order on the calling thread: `mayBegin(i)`
// (false ends the run before file i), then `commit(i, prepare(i, log, worker,
// reservation))`, where `prepare` logs to `log` and `worker`, below Jobs,
// numbers the thread that runs it, so that each can reuse buffers of its own.
// With several jobs, `prepare` runs on the workers, at most a few files ahead
// of the commit, and its lines (also those logged before it failed) reach
// `log` when the file's turn comes. It must touch no state that other files
// share. With `costs`, the files under way or waiting for their turn cost at
// most MemoryBudget::For(*costs, Jobs), but for what the oldest of them grows
// by: a file is begun when its cost fits, the next one only after it, grows
// by `reservation` when it finds it costs more, and gives its cost back once
// it is committed.
template <typename Result>
void RunOrderedJobs(std::size_t count, OrderedJobs options, platform::LogSink& log,
                    const std::function<bool(std::size_t)>& mayBegin,
                    const std::function<Result(std::size_t, platform::LogSink&, unsigned, FileReservation&)>& prepare,
                    const std::function<void(std::size_t, Result&)>& commit,
                    const FileCosts* costs = nullptr) {
    const auto costOf = [&](std::size_t i) { return costs != nullptr ? costs->Each[i] : std::uint64_t{0}; };
    if (options.Jobs <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!mayBegin(i)) return;
            ordered_jobs_detail::SoleFileReservation reservation(costOf(i));
            Result result = prepare(i, log, 0, reservation);
            commit(i, result);
        }
        return;
    }

    struct Slot {
        KeptLogLines Lines;
        std::optional<Result> Value;
        std::exception_ptr Failure;
        bool Ready = false;
        std::uint64_t Cost = 0;  // what the file holds of the budget
    };
    std::vector<Slot> results;
    results.resize(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextToPrepare = 0;
    std::size_t nextToCommit = 0;
    bool stopping = false;
    // Prepared results waiting for their turn hold memory and open temporaries:
    // the workers stay this far ahead of the commit.
    const std::size_t ahead = 2 * static_cast<std::size_t>(options.Jobs);
    // The files are begun in order and a file's cost goes back when it is
    // committed, so that when the next file to begin is the next to commit,
    // it finds the whole budget free; and a file that grows waits only for
    // files before it, which the oldest, never waiting, lets commit in turn.
    MemoryBudget budget = MemoryBudget::For(costs != nullptr ? *costs : FileCosts{}, options.Jobs);
    LogBlockPool logBlocks;
    // A large file's memory, freed on one thread, must not stay held there
    // while the next large file takes fresh memory on another.
    platform::GiveLargeBlocksBack(MemoryBudget::PerJobBytes);

    class BudgetedReservation final : public FileReservation {
    public:
        BudgetedReservation(std::size_t index, std::uint64_t cost, std::unique_lock<std::mutex>& lock,
                            std::condition_variable& changed, MemoryBudget& budget, Slot& slot,
                            const std::size_t& nextToCommit, const bool& stopping) noexcept
            : FileReservation(cost), index_(index), lock_(lock), changed_(changed), budget_(budget), slot_(slot),
              nextToCommit_(nextToCommit), stopping_(stopping) {}
        void GrowTo(std::uint64_t cost) override {
            if (cost <= cost_) return;
            lock_.lock();
            const struct Unlock {
                std::unique_lock<std::mutex>& Lock;
                ~Unlock() { Lock.unlock(); }
            } unlock{lock_};
            const auto goesOn = [&] { return index_ == nextToCommit_ || budget_.FitsGrowth(cost_, cost); };
            changed_.wait(lock_, [&] { return stopping_ || goesOn(); });
            if (!goesOn()) throw ordered_jobs_detail::BatchStopped{};
            budget_.Grow(cost_, cost);
            cost_ = cost;
            slot_.Cost = cost;
            // Past a small file's cost it gives its small room back.
            changed_.notify_all();
        }

    private:
        std::size_t index_;
        std::unique_lock<std::mutex>& lock_;
        std::condition_variable& changed_;
        MemoryBudget& budget_;
        Slot& slot_;
        const std::size_t& nextToCommit_;
        const bool& stopping_;
    };

    auto work = [&](unsigned worker) {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] {
                return stopping || nextToPrepare >= count ||
                       (nextToPrepare < nextToCommit + ahead && budget.Fits(costOf(nextToPrepare)));
            });
            if (stopping || nextToPrepare >= count) return;
            const std::size_t i = nextToPrepare++;
            budget.Take(costOf(i));
            results[i].Cost = costOf(i);
            BudgetedReservation reservation(i, costOf(i), lock, changed, budget, results[i], nextToCommit, stopping);
            lock.unlock();
            KeptLogLines lines(logBlocks);
            std::optional<Result> value;
            std::exception_ptr failure;
            try {
                value.emplace(prepare(i, lines, worker, reservation));
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            results[i].Lines = std::move(lines);
            results[i].Value = std::move(value);
            results[i].Failure = failure;
            results[i].Ready = true;
            changed.notify_all();
        }
    };

    std::vector<std::thread> workers;
    // However the commit loop ends, the workers stop before the results they
    // fill go out of scope; results never committed are dropped with them.
    struct Joiner {
        std::vector<std::thread>& Threads;
        std::mutex& Mutex;
        std::condition_variable& Changed;
        bool& Stopping;
        ~Joiner() {
            {
                std::lock_guard lock(Mutex);
                Stopping = true;
            }
            Changed.notify_all();
            for (std::thread& thread : Threads) thread.join();
        }
    } joiner{workers, mutex, changed, stopping};
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(options.Jobs, count));
    for (unsigned worker = 0; worker < threads; ++worker) workers.emplace_back(work, worker);

    for (std::size_t i = 0; i < count; ++i) {
        if (!mayBegin(i)) return;
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return results[i].Ready; });
        Slot slot = std::move(results[i]);
        lock.unlock();
        slot.Lines.LogTo(log);
        slot.Lines.GiveBack();
        if (slot.Failure) std::rethrow_exception(slot.Failure);
        commit(i, *slot.Value);
        lock.lock();
        nextToCommit = i + 1;
        budget.Give(slot.Cost);
        changed.notify_all();
    }
}

// The same for a `prepare` that never finds its file costlier than counted.
template <typename Result>
void RunOrderedJobs(std::size_t count, OrderedJobs options, platform::LogSink& log,
                    const std::function<bool(std::size_t)>& mayBegin,
                    const std::function<Result(std::size_t, platform::LogSink&, unsigned)>& prepare,
                    const std::function<void(std::size_t, Result&)>& commit,
                    const FileCosts* costs = nullptr) {
    RunOrderedJobs<Result>(
        count, options, log, mayBegin,
        std::function<Result(std::size_t, platform::LogSink&, unsigned, FileReservation&)>(
            [&](std::size_t i, platform::LogSink& fileLog, unsigned worker, FileReservation&) {
                return prepare(i, fileLog, worker);
            }),
        commit, costs);
}

}  // namespace scrivolt
