// Large blocks on Windows: the process heap already takes blocks this large
// from the system apart and gives them back when freed.
#include "platform/large_blocks.h"

namespace platform {

void GiveLargeBlocksBack(std::size_t) noexcept {}

}  // namespace platform
