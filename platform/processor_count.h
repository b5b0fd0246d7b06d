#pragma once
// How many processors this process may run on: its affinity, which taskset,
// a container's cpuset or a job object may narrow below the machine's count.
// The default number of jobs of every batch.

namespace platform {

// At least 1; the machine's count when the system does not say.
unsigned UsableProcessorCount() noexcept;

}  // namespace platform
