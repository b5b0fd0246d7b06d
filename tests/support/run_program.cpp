/*
 * Cuts text by searching from one LF to the next; a final LF adds no empty line, so "a\n\nb\n"
 * gives "a", "" and "b".
 */
#include "tests/support/run_program.h"

namespace testing_support {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace testing_support
