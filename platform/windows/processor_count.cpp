// Usable processors on Windows: the process's affinity mask, which start /affinity
// or a job object narrows.
#include "platform/processor_count.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

namespace platform {

unsigned UsableProcessorCount() noexcept {
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return machine;
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
}

}  // namespace platform
