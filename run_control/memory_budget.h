#pragma once
// The memory that the files of a batch may take at once. Each file costs its
// size times what its command needs per byte. Large files together may cost
// four times the largest file (or the costliest file alone, when more); small
// files, which jobs keep rooms for, have a fixed amount per job beside them.
// A job takes the next file only when its cost fits what the files under way
// leave, so that many jobs on large files cost about what one job does, while
// small files still run side by side. Files are taken strictly in order, and
// a file costlier than its whole share counts as the whole, so that it runs
// alone rather than wait forever. A file found costlier than it was counted
// (a damaged file's script can be thousands of times the file) takes the rest
// by Grow, moving to the large files' share once past a small file's cost.
// The share may then be overdrawn, by the oldest file under way, which never
// waits. A large file runs in the rooms of its job, which grow into it: of
// its cost it takes from the large files' share only what is past a small
// file's, since the job's own part is already counted per job. Files of a
// few megabytes thus run side by side, and the bound stays what it is: the
// large files' share plus a small file's cost a job. Not synchronised: its
// owner holds the lock.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace scrivolt {

// What each file of a batch costs, in bytes, in the batch's order.
struct FileCosts {
    std::vector<std::uint64_t> Each;
    std::uint64_t LargestFile = 0;  // the size of the largest file, in bytes

    // The file `path`: its size times `bytesPerByte`; a file whose size
    // cannot be had costs nothing here, and its reading reports it as before.
    void Add(const std::filesystem::path& path, unsigned bytesPerByte);
};

// The costs of the files `names` of `folder`.
FileCosts CostsOfFiles(const std::filesystem::path& folder, const std::vector<std::string>& names,
                       unsigned bytesPerByte);

class MemoryBudget {
public:
    // The most cost of a small file, and what the budget holds for each job
    // beside the large files: a job's rooms for small files stay from file
    // to file, a large file's go with it.
    static constexpr std::uint64_t PerJobBytes = 8u << 20;
    // Large files together, in times the largest file's size.
    static constexpr std::uint64_t LargeFilesTimes = 4;

    static MemoryBudget For(const FileCosts& costs, unsigned jobs);
    MemoryBudget(std::uint64_t large, std::uint64_t small) : large_(large, PerJobBytes), small_(small, 0) {}

    static bool IsSmall(std::uint64_t cost) noexcept { return cost <= PerJobBytes; }
    static bool KeepsRooms(std::uint64_t cost) noexcept { return IsSmall(cost); }

    std::uint64_t LargeTotal() const noexcept { return large_.Total; }
    std::uint64_t SmallTotal() const noexcept { return small_.Total; }
    bool Fits(std::uint64_t cost) const noexcept { return ShareOf(cost).Fits(cost); }
    // Requires Fits(cost).
    void Take(std::uint64_t cost) noexcept { ShareOf(cost).Take(cost); }
    // Gives back what Take(cost) took.
    void Give(std::uint64_t cost) noexcept { ShareOf(cost).Give(cost); }
    // Whether a file that took `from` fits at `to` in its place.
    bool FitsGrowth(std::uint64_t from, std::uint64_t to) const noexcept {
        MemoryBudget after = *this;
        after.Give(from);
        return after.Fits(to);
    }
    // The file that took `from` takes `to` in its place, whether or not it
    // fits: what is over the share is overdrawn until it is given back.
    void Grow(std::uint64_t from, std::uint64_t to) noexcept {
        Give(from);
        ShareOf(to).Take(to);
    }

private:
    struct Share {
        Share(std::uint64_t total, std::uint64_t ownPart) : Total(total), OwnPart(ownPart) {}
        std::uint64_t Charged(std::uint64_t cost) const noexcept {
            const std::uint64_t beyond = cost > OwnPart ? cost - OwnPart : 0;
            return beyond < Total ? beyond : Total;
        }
        bool Fits(std::uint64_t cost) const noexcept { return Used <= Total && Charged(cost) <= Total - Used; }
        void Take(std::uint64_t cost) noexcept { Used += Charged(cost); }
        void Give(std::uint64_t cost) noexcept { Used -= Charged(cost); }
        std::uint64_t Total;
        std::uint64_t OwnPart;   // of each file's cost, what its job holds apart from the share
        std::uint64_t Used = 0;  // above Total while overdrawn
    };
    Share& ShareOf(std::uint64_t cost) noexcept { return IsSmall(cost) ? small_ : large_; }
    const Share& ShareOf(std::uint64_t cost) const noexcept { return IsSmall(cost) ? small_ : large_; }

    Share large_;
    Share small_;
};

}  // namespace scrivolt
