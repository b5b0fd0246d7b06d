#pragma once
// Large blocks given back to the system as soon as they are freed. By
// default the C library keeps a freed block up to tens of megabytes in the
// freeing thread's own area for that thread's next allocations: after large
// files on several threads, each thread would hold a large file's memory
// however few of them ran at once.
#include <cstddef>

namespace platform {

// Blocks of `largeBytes` or more come straight from the system and go straight
// back when freed; below that, freed memory is kept for reuse as before (up to
// twice `largeBytes` at the end of an area). Holds for the whole process.
void GiveLargeBlocksBack(std::size_t largeBytes) noexcept;

}  // namespace platform
