// What every platform's OutputTarget shares.
#include "unpacker/output_target.h"

#include <string>

namespace crateling {

std::string TemporaryName(std::uint64_t process, std::uint64_t serial) {
    // A leading "~" and the ".part" ending keep it out of every pattern the
    // translator copies on, and apart from any name the game uses.
    return "~crateling-" + std::to_string(process) + "-" + std::to_string(serial) + ".part";
}

}  // namespace crateling
