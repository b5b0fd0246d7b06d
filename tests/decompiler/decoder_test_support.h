#pragma once
// Helpers for decoder tests: script text written with "↵" for CR LF, and a log
// that keeps its lines.
#include <string>
#include <string_view>
#include <vector>

#include "platform/log_sink.h"

namespace testing_support {

// Replaces every "↵" with CR LF, so expected scripts read as in the examples.
inline std::string Script(std::string_view text) {
    static constexpr std::string_view Arrow = "↵";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, Arrow.size()) == Arrow) {
            out += "\r\n";
            i += Arrow.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

class LogLines : public platform::LogSink {
public:
    void AppendLine(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

}  // namespace testing_support
