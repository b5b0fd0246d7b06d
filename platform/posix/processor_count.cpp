// Usable processors on POSIX: the affinity mask from sched_getaffinity, in a
// set sized at run time, since a machine may have more than CPU_SETSIZE.
#include "platform/processor_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace platform {

unsigned UsableProcessorCount() noexcept {
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
#ifdef __linux__
    // The kernel refuses a set smaller than its own with EINVAL: double until it fits.
    for (int size = 1024; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) return machine;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const int result = ::sched_getaffinity(0, bytes, set);
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        const int error = errno;
        CPU_FREE(set);
        if (result == 0) return count > 0 ? static_cast<unsigned>(count) : machine;
        if (error != EINVAL) return machine;
    }
#endif
    return machine;
}

}  // namespace platform
