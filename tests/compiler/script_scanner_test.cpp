#include "compiler/script_scanner.h"
#include "compiler/tag_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_error.h"
#include "platform/seekable_buffer.h"

namespace {

using scrivolt::CompileState;

struct ReadTagCase {
    const char* Script;
    const char* Tag;
    std::size_t PositionAfter;
};

TEST(ReadTagTest, SkipsTextAndUpperCasesOnlyLatinLetters) {
    const ReadTagCase cases[] = {
        {"{MES:0001}", "MES:0001", 10},
        {"abc{white}x", "WHITE", 10},
        {"{{x}{STR}", "X", 4},                 // text is skipped one character at a time
        {"{\xe0\xe1v}", "\xe0\xe1V", 5},        // Cyrillic bytes stay as they are
        {"{VAR:1", "VAR:1", 6},                // no closing brace: the rest of the script
        {"no tag at all", "", 13},
        {"text{", "", 5},                      // a "{" as the last byte is an empty tag
        {"", "", 0},
    };
    for (const auto& c : cases) {
        platform::SeekableBuffer output;
        CompileState state{c.Script, output};
        EXPECT_EQ(scrivolt::ReadTag(state), c.Tag) << c.Script;
        EXPECT_EQ(state.ScriptPos, c.PositionAfter) << c.Script;
    }
}

// The encoder's tag reader looks most tags up by their head, the text before
// a tail of hexadecimal digits and bars; it must read and match exactly as
// ReadTagText and MatchTag do, also where a tail or the head's case leads
// elsewhere, and near the script's end, where it reads no whole head.
void ExpectReadAsTheTwoStepsDo(const std::string& script) {
    platform::SeekableBuffer output;
    CompileState reference{script, output};
    CompileState scanned{script, output};
    const std::string_view text = scrivolt::ReadTagText(reference);
    const scrivolt::MatchedTag tag = scrivolt::ReadMatchedTag(scanned);
    EXPECT_EQ(tag.Text, text) << script;
    EXPECT_EQ(tag.Entry, scrivolt::MatchTag(text)) << script;
    EXPECT_EQ(scanned.ScriptPos, reference.ScriptPos) << script;
    // The reader that tells JAP codes and frequent tags first reads the same.
    const scrivolt::MatchedTag any = scrivolt::MatchAnyTagAt(script, 0);
    EXPECT_EQ(any.Text, text) << script;
    EXPECT_EQ(any.Entry, scrivolt::MatchTag(text)) << script;
}

TEST(ReadMatchedTagTest, ReadsAndMatchesAsTheTwoStepsDo) {
    using namespace std::string_view_literals;
    const std::string_view tags[] = {
        "{JAP:4A03}", "{JAP:4a03}", "{jap:4A03}", "{/JAP:|0183|0687|}", "{/SPACING:|082E|0EB5|1B1F|}",
        "{/STR:END}",      // its head "/STR:EN" leads on to an earlier key
        "{/STR:NEXT}", "{/STR:0C}", "{STR:EXT}", "{STR}", "{/STR}", "{JAP}", "{/JAP}", "{@:0001}", "{#}",
        "{FF32}", "{FF32DEF}",  // all tail: no head
        "{DEF}", "{DRV:EC/7E}", "{POSY1:8A}", "{LNX2:67}", "{AL:VERT}", "{YES/NO}", "{SPACING}",
        "{JAP:12|/STR}",   // an earlier key after the tail
        "{STR0}", "{JAP0}", "{/JAPSTR}", "{@:0000STR}", "{STR:EXT0}", "{SPACING:}", "{/SPACING:0}",
        "{/SPACING:|0102|/STR:0}", "{AL:VERT/STR:1}",
        "{JAP:00\0STR}"sv,  // a NUL ends no tag
        "{unknown tag}", "{\xC0\xE1}", "{}", "{", "{VAR:E3",
        // "}" and the head's end on either side of the eighth and sixteenth byte
        "{/JAP:|01}", "{/JAP:|018}", "{/JAP:|0183|06}", "{/JAP:|0183|068}", "{/JAP:|0183|0687}",
        "{/SPACING:|0102|}", "{/SPACING:|01|/STR}", "{/SPACING}", "{/SPACING:}", "{STR:EXT\xC0}",
        "{\xFB\xFC\xFD\x7F\x80JAP:0}", "{`@[:/;\x80\xB0\xE6\xC6JAP:0}",
    };
    for (const std::string_view tag : tags) {
        ExpectReadAsTheTwoStepsDo(std::string(tag));                          // near the script's end
        ExpectReadAsTheTwoStepsDo(std::string(tag) + " text {STR} text {/STR}");  // with room to read whole heads
    }
}

TEST(ReadMatchedTagTest, AgreesWithMatchTagOnTextsMadeOfKeysAndTails) {
    // Keys, tail bytes and others joined at random: every way a tail can be
    // cut short by a byte that leads on to a key.
    using namespace std::string_view_literals;
    const std::string_view pieces[] = {"0", "9", "A", "F", "d", "e", "|", "/", ":", "S", "T", "R", "J", "P",
                                       "N", "X", "#", "@", "FF", "DE", "/STR", "/STR:EN", "JAP", "JAP:", "/JAP:",
                                       "jap", "END", "EXT", "SPACING", "/SPACING:", "AL:VERT", " ", "\0"sv, "z"};
    std::uint64_t seed = 1;
    const auto next = [&seed](std::size_t bound) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>((seed >> 33) % bound);
    };
    for (int round = 0; round < 20000; ++round) {
        std::string script = "{";
        for (std::size_t n = next(8); n > 0; --n) script += pieces[next(std::size(pieces))];
        if (next(4) != 0) script += "}{STR}  text  {/STR}";
        platform::SeekableBuffer output;
        CompileState scanned{script, output};
        const scrivolt::MatchedTag tag = scrivolt::ReadMatchedTag(scanned);
        const std::size_t close = script.find('}');
        const std::string_view expected =
            std::string_view(script).substr(1, close == std::string::npos ? std::string::npos : close - 1);
        ASSERT_EQ(tag.Text, expected) << script;
        ASSERT_EQ(tag.Entry, scrivolt::MatchTag(expected)) << script;
        const scrivolt::MatchedTag any = scrivolt::MatchAnyTagAt(script, 0);
        ASSERT_EQ(any.Text, expected) << script;
        ASSERT_EQ(any.Entry, tag.Entry) << script;
        ASSERT_EQ(scanned.ScriptPos, close == std::string::npos ? script.size() : close + 1) << script;
    }
}

// The JAP code reader must take exactly the tags that the general reader
// matches as a JAP code, with the same code, and leave everything else to it.
TEST(ReadJapCodeTagTest, TakesWhatTheGeneralReaderReadsAsAJapCode) {
    const auto expectSame = [](const std::string& script) {
        platform::SeekableBuffer output;
        CompileState quick{script, output};
        CompileState general{script, output};
        const std::optional<std::uint16_t> code = scrivolt::ReadJapCodeTag(quick);
        if (!code) {
            EXPECT_EQ(quick.ScriptPos, 0u) << script;
            return false;
        }
        const scrivolt::MatchedTag tag = scrivolt::ReadMatchedTag(general);
        EXPECT_TRUE(tag.Entry != nullptr && tag.Entry->Kind == scrivolt::TagKind::JapCode) << script;
        EXPECT_EQ(*code, scrivolt::NumberField(tag.Text, 5, 8)) << script;
        EXPECT_EQ(quick.ScriptPos, general.ScriptPos) << script;
        return true;
    };
    const struct {
        const char* Script;
        bool Taken;
    } cases[] = {
        {"{JAP:4A03}", true},  {"{JAP:4a03}x", true},  {"{JAP:0000}", true},  {"{JAP:FFFF}{JAP}", true},
        {"{jap:4A03}", false}, {"{Jap:4A03}", false}, {"{JAP:4A0}", false},  {"{JAP:4A03", false},
        {"{JAP:4A0G}", false}, {"{JAP:4A03F}", false}, {"{JAP: 4A0}", false}, {"{JAP:|0183|}", false},
        {"{{JAP:4A03}", false}, {"x{JAP:4A03}", false}, {"{JAP:", false},     {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(expectSame(c.Script), c.Taken) << c.Script;
    for (int value = 0; value <= 0xFFFF; value += 0x0101) {
        char text[16];
        std::snprintf(text, sizeof text, "{JAP:%04X}", static_cast<unsigned>(value));
        EXPECT_TRUE(expectSame(text)) << text;
        std::snprintf(text, sizeof text, "{JAP:%04x}", static_cast<unsigned>(value));
        EXPECT_TRUE(expectSame(text)) << text;
    }
}

// The frequent-tag reader must read exactly as the general reader does the
// tags it takes, and leave every other text to it.
TEST(ReadFrequentTagTest, TakesItsTagsAsTheGeneralReaderReadsThem) {
    const struct {
        std::string Script;
        bool Taken;
    } cases[] = {
        {"{JAP}text", true},       {"{/JAP}text", true},  {"{STR}\r\ntext", true}, {"{/STR}{@:0000}", true},
        {"{@:0000}{STR}", true},   {"{@:FFff}{STR}", true}, {"{@:12AB}{/MES:0000}", true},
        {"{jap}text", false},      {"{JAP:4A03}", false}, {"{JAP} ", false},  // fewer than eight bytes left
        {"{STR:EXT}\r\n", false}, {"{/STR:END}{@:0000}", false}, {"{/JAP:|01|}x", false},
        {"{@:00G0}{STR}", false},  {"{@:000}{STR}", false}, {"{@:00000}{STR}", false}, {"{{JAP}text", false},
        {"x{JAP}text", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        platform::SeekableBuffer output;
        CompileState quick{c.Script, output};
        CompileState general{c.Script, output};
        const std::optional<scrivolt::MatchedTag> tag = scrivolt::ReadFrequentTag(quick);
        EXPECT_EQ(tag.has_value(), c.Taken);
        if (!tag) {
            EXPECT_EQ(quick.ScriptPos, 0u);
            continue;
        }
        const scrivolt::MatchedTag expected = scrivolt::ReadMatchedTag(general);
        EXPECT_NE(tag->Entry, nullptr);
        EXPECT_EQ(tag->Text, expected.Text);
        EXPECT_EQ(tag->Entry, expected.Entry);
        EXPECT_EQ(quick.ScriptPos, general.ScriptPos);
    }
}

TEST(ScannerTest, TagStartNeedsABraceNotFollowedByAnother) {
    platform::SeekableBuffer output;
    CompileState state{"{{a{b{", output};
    const bool expected[] = {false, true, false, true, false, true};
    for (std::size_t pos = 0; pos < 6; ++pos) {
        state.ScriptPos = pos;
        EXPECT_EQ(scrivolt::AtTagStart(state), expected[pos]) << pos;
    }
    state.ScriptPos = 6;
    EXPECT_TRUE(scrivolt::AtScriptEnd(state));
    EXPECT_FALSE(scrivolt::AtTagStart(state));
    EXPECT_EQ(scrivolt::NextChar(state), 0) << "reading at the end yields 0 and stays";
    EXPECT_EQ(state.ScriptPos, 6u);
}

struct FieldCase {
    const char* Text;
    std::size_t First;
    std::size_t Last;
    std::uint32_t Value;
};

TEST(NumberFieldTest, ReadsFixedPositionsAsHexadecimal) {
    const FieldCase cases[] = {
        {"MES:0012", 5, 8, 0x12},
        {"VAR:7", 5, 6, 0x07},       // shorter text takes what exists
        {"VAR:123", 5, 6, 0x12},     // characters beyond the field are ignored
        {"/MES:12345", 6, 9, 0x1234},
        {"FF2a", 3, 4, 0x2A},
    };
    for (const auto& c : cases) EXPECT_EQ(scrivolt::NumberField(c.Text, c.First, c.Last), c.Value) << c.Text;
}

TEST(NumberFieldTest, EmptyOrNonHexadecimalFieldRaisesTheConversionError) {
    const struct {
        const char* Text;
        std::size_t First;
        std::size_t Last;
        const char* Message;
    } cases[] = {
        {" VAR:12", 5, 6, "'$:1' is not a valid integer value"},
        {"VAR:", 5, 6, "'$' is not a valid integer value"},
        {"MES", 5, 8, "'$' is not a valid integer value"},
        {"MES:00G1", 5, 8, "'$00G1' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            scrivolt::NumberField(c.Text, c.First, c.Last);
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const platform::ConversionError& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
}

TEST(HeaderTest, ContainerHeaderNeedsBinWithoutSlash) {
    const struct {
        const char* Script;
        std::optional<std::uint32_t> Count;
    } cases[] = {
        {"{BIN:0003}{MES:0001}", 3},
        {"junk {bin:0010}", 0x10},
        {"{MES:0001}", std::nullopt},
        {"{/BIN}", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        platform::SeekableBuffer output;
        CompileState state{c.Script, output};
        EXPECT_EQ(scrivolt::ReadContainerHeader(state), c.Count) << c.Script;
    }
}

TEST(HeaderTest, BlockHeaderNeedsMesWithoutSlashAndNotesTheContainerEnd) {
    const struct {
        const char* Script;
        std::optional<std::uint16_t> Count;
        bool BinEnd;
    } cases[] = {
        {"{MES:0002}", 2, false},
        {"{/MES:0002}", std::nullopt, false},
        {"{/BIN}", std::nullopt, true},
        {"{STR}", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        platform::SeekableBuffer output;
        CompileState state{c.Script, output};
        const scrivolt::BlockHeaderTag header = scrivolt::ReadBlockHeader(state);
        EXPECT_EQ(header.MessageCount, c.Count) << c.Script;
        EXPECT_EQ(header.ContainerEnd, c.BinEnd) << c.Script;
    }
}

TEST(HeaderTest, BadBlockCountRaisesTheConversionError) {
    platform::SeekableBuffer output;
    CompileState state{"{MES:00x1}", output};
    EXPECT_THROW(scrivolt::ReadBlockHeader(state), platform::ConversionError);
}

}  // namespace
