// The width the lint gives a line, as the game draws it: a doubled brace is
// one character however the stretch around it is measured (stretches between
// tags are taken byte by byte when short, many bytes a step when long).
#include <gtest/gtest.h>

#include <string>

#include "lint/checks/checks.h"
#include "lint/script_model.h"

namespace {

TEST(LintWidth, ADoubledBraceIsOneCharacterInShortAndLongStretches) {
    const struct {
        const char* Text;  // the message's text lines, as the script holds them
        std::size_t Width;
    } cases[] = {
        {"{{", 1},
        {"a{{b", 3},
        {"{{{{{{{{{{", 5},                        // 10 bytes: short
        {"{{{{{{{{{{{{{{{{{{{{{{{{", 12},          // 24 bytes: long
        {"x{{x{{x{{x{{x{{", 10},                  // 15 bytes
        {"x{{x{{x{{x{{x{{x{{", 12},               // 18 bytes
        {"{{{{{{{{{{{{{{{{", 8},                  // 16 bytes, the first long one
        {"{{{{{RED}{{{{", 4},                     // one line over two stretches
        {"{{{{{RED}x{{x{{x{{x{{x{{x{{", 14},
        {"ab\r\n{{{{{{", 3},                      // the widest of two lines
        {"{{{{{{\r\nabcd", 4},
        {"{JAP}{{{{{/JAP}", 4},                   // wide characters count two
        {"{JAP}{{{{{{{{{{{{{{{{{{{{{/JAP}", 20},
    };
    for (const auto& c : cases) {
        const std::string script =
            std::string("{MES:0001}{STR}\r\n") + c.Text + "\r\n{/STR}{@:0000}{/MES:0001}";
        const scrivolt::lint::ParsedScript parsed = scrivolt::lint::ParseScript(script);
        ASSERT_EQ(parsed.Messages.size(), 1u) << c.Text;
        EXPECT_EQ(scrivolt::lint::WidestLineOf(parsed, parsed.Messages[0]), c.Width) << c.Text;
    }
}

}  // namespace
