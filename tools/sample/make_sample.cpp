// make-sample [DIR]: writes the sample workspace into DIR (default "sample"):
// the message files in DIR/src, and the empty folders txt and dst that the
// batches write into.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "platform/output_file.h"
#include "tools/sample/sample_workspace.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fputs("usage: make-sample [DIR]\n", stderr);
        return 2;
    }
    const std::filesystem::path root = argc == 2 ? argv[1] : "sample";
    try {
        for (const char* folder : {"src", "txt", "dst"}) std::filesystem::create_directories(root / folder);
        for (const auto& file : scrivolt::sample::SampleFiles()) {
            platform::OutputFile output(root / "src" / file.Name);
            output.Buffer().Write(file.Bytes);
            output.Close();
            std::printf("%s: %zu bytes\n", (root / "src" / file.Name).c_str(), file.Bytes.size());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-sample: %s\n", error.what());
        return 1;
    }
    return 0;
}
