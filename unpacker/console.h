#pragma once
// Crateling's standard output: every line ends with CR LF on every platform,
// so scripts that read it see the same bytes everywhere.
#include <cstdio>
#include <string_view>

namespace crateling {

class Console {
public:
    explicit Console(std::FILE* stream) noexcept : stream_(stream) {}

    void Line(std::string_view text) const noexcept {
        std::fwrite(text.data(), 1, text.size(), stream_);
        std::fwrite("\r\n", 1, 2, stream_);
    }

private:
    std::FILE* stream_;
};

}  // namespace crateling
