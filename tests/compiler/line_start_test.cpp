#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/line_start.h"

namespace scrivolt {
namespace {

// The text a message part keeps, stepped a character at a time from its start.
std::string Kept(std::string_view part) {
    std::string kept;
    LinePlace place = LinePlace::Start;
    for (const char c : part) {
        const LineStep step = StepLineStart(place, static_cast<std::uint8_t>(c));
        place = step.Next;
        if (step.Written) kept += c;
    }
    return kept;
}

TEST(LineStartRule, DropsTextUpToAndWithTheFirstLineBreak) {
    const struct {
        const char* Part;
        const char* Kept;
    } cases[] = {
        {"", ""},
        {"no line break", ""},
        {"\r\n", ""},
        {"\r\nText", "Text"},
        {"tags' line\r\nText\r\n", "Text\r\n"},
        {"\r\n\r\nText", "\r\nText"},
        {"a\rb\nText", "Text"},        // between the CR and its LF: dropped
        {"\n\r\nText", "Text"},        // an LF before any CR opens nothing
        {"\r\r\nText", "Text"},        // a second CR keeps waiting for the LF
        {"\rText", ""},                // a CR never followed by an LF
        {"\r\n\n\rText", "\n\rText"},  // once writing, line ends are text
    };
    for (const auto& c : cases) EXPECT_EQ(Kept(c.Part), c.Kept) << testing::PrintToString(c.Part);
}

}  // namespace
}  // namespace scrivolt
