#pragma once
// The two process-wide run flags that tie the window to a running batch.
#include <cstdint>

namespace scrivolt {

extern std::uint8_t busy;    // 1 while a batch runs
extern std::uint8_t cancel;  // 1 once the user asked the running batch to stop

}  // namespace scrivolt
