#pragma once
// The program's arguments as UTF-8, whatever the platform passes to main.
#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name. On Windows they are read from the
// wide command line, so names in any script survive; `argv` is not used there.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace platform
