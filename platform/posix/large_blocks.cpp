// Large blocks on POSIX systems: glibc raises its threshold for blocks of
// their own to the largest block freed so far unless told one; other C
// libraries already give such blocks back.
#include "platform/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void GiveLargeBlocksBack(std::size_t largeBytes) noexcept {
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBytes));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * largeBytes));
#else
    (void)largeBytes;
#endif
}

}  // namespace platform
