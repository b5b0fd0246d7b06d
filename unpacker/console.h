#pragma once
// Crateling's standard output: every line ends with CR LF on every platform,
// and the bytes go out as they are (names as the directory stores them), so
// scripts that read it see the same bytes everywhere.
#include <string_view>

#include "platform/standard_stream.h"

namespace crateling {

class Console {
public:
    explicit Console(platform::StandardStream& stream) noexcept : stream_(stream) {}

    void Line(std::string_view text) const {
        stream_.Write(text);
        stream_.Write("\r\n");
    }

private:
    platform::StandardStream& stream_;
};

}  // namespace crateling
