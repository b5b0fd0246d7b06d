// make-sample [DIR]: writes the sample workspace into DIR (default "sample"):
// the message files in DIR/src, and the empty folders txt and dst that the
// batches write into.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "platform/command_line.h"
#include "platform/output_file.h"
#include "platform/utf8_path.h"
#include "tools/sample/sample_workspace.h"

int main(int argc, char** argv) {
    const auto arguments = platform::Utf8Arguments(argc, argv);
    if (arguments.size() > 1) {
        std::fputs("usage: make-sample [DIR]\n", stderr);
        return 2;
    }
    const std::filesystem::path root = platform::PathFromUtf8(arguments.empty() ? "sample" : arguments[0]);
    try {
        for (const char* folder : {"src", "txt", "dst"}) std::filesystem::create_directories(root / folder);
        for (const auto& file : scrivolt::sample::SampleFiles()) {
            const std::filesystem::path path = root / "src" / platform::PathFromUtf8(file.Name);
            platform::OutputFile output(path);
            output.Buffer().Write(file.Bytes);
            output.Close();
            std::printf("%s: %zu bytes\n", platform::PathToUtf8(path).c_str(), file.Bytes.size());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-sample: %s\n", error.what());
        return 1;
    }
    return 0;
}
