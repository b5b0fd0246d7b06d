#pragma once
// The memory that the files of a batch may take at once. Each file costs its
// size times what its command needs per byte; a job takes the next file only
// when that cost fits what the files under way leave, so that many jobs on
// large files cost about what one job does, while small files still run side
// by side. Files are taken strictly in order, and a file larger than the
// whole budget counts as the whole, so that it runs alone and is never passed
// over or kept waiting forever. Not synchronised: its owner holds the lock.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace scrivolt {

class MemoryBudget {
public:
    // What each job may keep between files, and what the budget holds for
    // each job on top of the costliest file: a job's rooms for files up to
    // this cost stay from file to file, larger ones go with their file.
    static constexpr std::uint64_t PerJobBytes = 8u << 20;

    // Room for the costliest of `costs` and PerJobBytes for each of `jobs`.
    static MemoryBudget For(std::span<const std::uint64_t> costs, unsigned jobs);
    explicit MemoryBudget(std::uint64_t total) : total_(total), left_(total) {}

    std::uint64_t Total() const noexcept { return total_; }
    std::uint64_t Left() const noexcept { return left_; }
    bool Fits(std::uint64_t cost) const noexcept { return Charged(cost) <= left_; }
    // Requires Fits(cost).
    void Take(std::uint64_t cost) noexcept { left_ -= Charged(cost); }
    // Gives back what Take(cost) took.
    void Give(std::uint64_t cost) noexcept { left_ += Charged(cost); }

    static bool KeepsRooms(std::uint64_t cost) noexcept { return cost <= PerJobBytes; }

private:
    std::uint64_t Charged(std::uint64_t cost) const noexcept { return cost < total_ ? cost : total_; }

    std::uint64_t total_;
    std::uint64_t left_;
};

// The cost of the file `path`: its size times `bytesPerByte`; a file whose
// size cannot be had costs nothing here, and its reading reports it as before.
std::uint64_t FileCost(const std::filesystem::path& path, unsigned bytesPerByte);
// The same for each of the files `names` of `folder`.
std::vector<std::uint64_t> FileCosts(const std::filesystem::path& folder, const std::vector<std::string>& names,
                                     unsigned bytesPerByte);

}  // namespace scrivolt
