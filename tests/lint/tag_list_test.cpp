// The tags of a script with runs of equal tags kept as one record: every tag
// is had at its ordinal as a list of one record a tag would give it, and a
// long run costs one record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lint/script_model.h"

namespace {

using scrivolt::lint::ParseScript;
using scrivolt::lint::TagList;
using scrivolt::lint::Token;

std::string Times(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) text += piece;
    return text;
}

// Each tag on its own: its place, and its kind as the parse of it alone gives it.
std::vector<Token> OneByOne(const std::string& text) {
    std::vector<Token> tags;
    for (std::size_t pos = text.find('{'); pos != std::string::npos; pos = text.find('{', pos)) {
        const std::size_t close = text.find('}', pos);
        const std::size_t end = close == std::string::npos ? text.size() : close + 1;
        const std::string alone = text.substr(pos, end - pos);
        Token tag = ParseScript(alone).Tags[0];
        tag.Offset = static_cast<std::uint32_t>(pos);
        tags.push_back(tag);
        pos = end;
    }
    return tags;
}

TEST(TagList, EveryTagAtItsOrdinalAndALongRunAsOneRecord) {
    constexpr std::size_t Run = TagList::MinRun;
    struct Case {
        const char* Name;
        std::string Text;
        std::size_t Records;
    };
    const Case cases[] = {
        {"no run", "{STR}\r\nab{WHITE}c{/STR}{@:0000}", 4},
        {"one short of a run", Times("{ZZ}", Run - 1), Run - 1},
        {"a run just long enough", Times("{ZZ}", Run), 1},
        {"a run between other tags", "{STR}" + Times("{WHITE}", 3 * Run) + "{/STR}", 3},
        {"a run that text breaks in two", Times("{ZZ}", Run) + "x" + Times("{ZZ}", Run + 1), 2},
        {"two runs side by side", Times("{A}", Run + 2) + Times("{B}", Run), 2},
        {"a run of empty tags", Times("{}", 5 * Run), 1},
        {"equal texts that are not side by side", Times("{ZZ} ", 2 * Run), 2 * Run},
        {"a run ended by the same tag left open", Times("{ZZ}", Run) + "{ZZ", 2},
        {"runs of the same length and other texts", Times("{AB}{CD}", Run), 2 * Run},
    };
    for (const Case& c : cases) {
        const auto script = ParseScript(c.Text);
        const TagList& tags = script.Tags;
        const std::vector<Token> expected = OneByOne(c.Text);
        ASSERT_EQ(tags.size(), expected.size()) << c.Name;
        EXPECT_EQ(tags.Records(), c.Records) << c.Name;
        std::size_t ordinal = 0;
        for (const Token tag : tags) {
            const Token& want = expected[ordinal];
            EXPECT_EQ(tag.Offset, want.Offset) << c.Name << " tag " << ordinal;
            EXPECT_EQ(tag.Length, want.Length) << c.Name << " tag " << ordinal;
            EXPECT_EQ(tag.EntryIndex, want.EntryIndex) << c.Name << " tag " << ordinal;
            EXPECT_EQ(tag.Flags, want.Flags) << c.Name << " tag " << ordinal;
            EXPECT_EQ(tags[ordinal].Offset, want.Offset) << c.Name << " tag " << ordinal;
            ++ordinal;
        }
        // Found by place, as the marker check looks a tag's end up.
        for (const Token& want : expected) {
            const auto found = std::lower_bound(tags.begin(), tags.end(), want.End(),
                                                [](const Token& t, std::size_t at) { return t.End() < at; });
            ASSERT_NE(found, tags.end()) << c.Name;
            EXPECT_EQ((*found).Offset, want.Offset) << c.Name;
        }
    }
}

}  // namespace
