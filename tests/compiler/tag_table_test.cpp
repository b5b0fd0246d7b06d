#include "compiler/tag_table.h"

#include <gtest/gtest.h>

namespace {

using scrivolt::MatchTag;
using scrivolt::TagKind;
using scrivolt::TagTable;

// Every key decides its own tag: no earlier key occurs in a later one.
constexpr bool EveryKeyMatchesItself() {
    for (const auto& entry : TagTable)
        if (!entry.Key.empty() && MatchTag(entry.Key) != &entry) return false;
    return true;
}
static_assert(EveryKeyMatchesItself());
static_assert(TagTable.back().Key.empty() && MatchTag("") == nullptr);

TEST(MatchTagTest, TheFirstKeyInTableOrderThatOccursAnywhereDecides) {
    const struct {
        const char* Text;
        TagKind Kind;
    } cases[] = {
        {"BLUE GREEN", TagKind::Blue},
        {"GREEN BLUE", TagKind::Blue},         // table order, not text order
        {"X/STR:ENDY", TagKind::EndStringEnd},
        {"/STR:EXT", TagKind::EndStringCode},  // "/STR:" comes before "STR:EXT"
        {"/SPACING", TagKind::SpacingOpen},    // no colon: not the close tag
        {"/JAP:|0102|", TagKind::JapCloseMarked},
        {"JAP:0102", TagKind::JapCode},
        {"MES:0001", TagKind::BlockHeader},
        {"/MES:0001", TagKind::BlockEnd},
        {"OPTION", TagKind::Option},
        {"DEFAULT FF", TagKind::Default},
        {"POSY1:0A", TagKind::PosY1},
        {"STRFF", TagKind::String},
    };
    for (const auto& c : cases) {
        const auto* entry = MatchTag(c.Text);
        ASSERT_NE(entry, nullptr) << c.Text;
        EXPECT_EQ(entry->Kind, c.Kind) << c.Text;
    }
    for (const char* unknown : {"FOO", "F F", "\xc6\xf3\xea", "ST R"}) EXPECT_EQ(MatchTag(unknown), nullptr) << unknown;
}

}  // namespace
