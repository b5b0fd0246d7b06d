/*
 * Defines the two process-wide run flags, both zero at start-up.
 */
#include "run_control/run_flags.h"

namespace scrivolt {

std::uint8_t busy = 0;
std::uint8_t cancel = 0;

}  // namespace scrivolt
