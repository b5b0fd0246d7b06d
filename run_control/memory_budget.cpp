#include "run_control/memory_budget.h"

#include <algorithm>

#include "platform/file_size.h"
#include "platform/utf8_path.h"

namespace scrivolt {

MemoryBudget MemoryBudget::For(std::span<const std::uint64_t> costs, unsigned jobs) {
    const std::uint64_t costliest = costs.empty() ? 0 : *std::max_element(costs.begin(), costs.end());
    return MemoryBudget(costliest + std::max(1u, jobs) * PerJobBytes);
}

std::uint64_t FileCost(const std::filesystem::path& path, unsigned bytesPerByte) {
    return platform::SizeOrZero(path) * bytesPerByte;
}

std::vector<std::uint64_t> FileCosts(const std::filesystem::path& folder, const std::vector<std::string>& names,
                                     unsigned bytesPerByte) {
    std::vector<std::uint64_t> costs;
    costs.reserve(names.size());
    for (const std::string& name : names)
        costs.push_back(FileCost(folder / platform::PathFromUtf8(name), bytesPerByte));
    return costs;
}

}  // namespace scrivolt
