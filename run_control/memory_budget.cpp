/*
 * Prices the files of a batch from their sizes and derives from those costs how much memory the
 * batch may hold at once.
 */
#include "run_control/memory_budget.h"

#include <algorithm>

#include "platform/file_size.h"
#include "platform/folder_tree.h"
#include "platform/utf8_path.h"

namespace scrivolt {

void FileCosts::Add(const std::filesystem::path& path, unsigned bytesPerByte) {
    const std::uint64_t size = platform::SizeOrZero(path);
    LargestFile = std::max(LargestFile, size);
    Each.push_back(size * bytesPerByte);
}

FileCosts CostsOfFiles(const std::filesystem::path& folder, const std::vector<std::string>& names,
                       unsigned bytesPerByte) {
    FileCosts costs;
    costs.Each.reserve(names.size());
    for (const std::string& name : names) costs.Add(platform::PathInTree(folder, name), bytesPerByte);
    return costs;
}

MemoryBudget MemoryBudget::For(const FileCosts& costs, unsigned jobs) {
    const std::uint64_t costliest = costs.Each.empty() ? 0 : *std::max_element(costs.Each.begin(), costs.Each.end());
    // With a largest file of 10 MB at 6 bytes per byte, the costliest file's 60 MB exceeds 4 * 10
    // MB, so the large files' share is 60 MB. Zero jobs count as one.
    return MemoryBudget(std::max(costliest, LargeFilesTimes * costs.LargestFile), std::max(1u, jobs) * PerJobBytes);
}

}  // namespace scrivolt
