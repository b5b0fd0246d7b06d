// A stand-in editor for the window tests: writes its arguments after the
// first, one a line in UTF-8, to the file the first names. The file appears
// whole, so that a test that waits for it never reads half of it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/utf8_path.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
    if (arguments.empty()) return 2;
    const std::filesystem::path target = platform::PathFromUtf8(arguments[0]);
    std::filesystem::path part = target;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary);
        for (std::size_t i = 1; i < arguments.size(); ++i) out << arguments[i] << '\n';
        if (!out) return 1;
    }
    std::filesystem::rename(part, target);
    return 0;
}
