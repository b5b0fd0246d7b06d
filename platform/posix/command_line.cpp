/*
 * Copies the arguments unchanged, without the program name; none gives an empty list.
 */
#include "platform/command_line.h"

namespace platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace platform
