#include "compiler/message_encoder.h"
#include "compiler/writing_bytes.h"

#include <gtest/gtest.h>

#include <iterator>

#include "platform/file_error.h"
#include "tests/compiler/encoder_harness.h"

namespace {

using compiler_tests::EncodeOne;
using testing_support::HexBytes;
using testing_support::ToHex;

// The same script can stand in several rows, since BinMode and AnsiShift change the bytes a
// character maps to: "Hi" is 28 49 in MES mode and B8 97 in BIN mode.
struct EncodeCase {
    const char* Name;
    // Read as a C string, so a row cannot hold a NUL byte.
    const char* Script;  // one message; \r\n is a script line break
    bool BinMode;
    bool AnsiShift;
    // The whole output, pad included. In the "Hey" row the bytes up to FF FF number 2 + 2 + 3 + 2
    // = 9, so one 00 brings the end code 00 80 to an even position.
    const char* Bytes;
    // The counter after the call, not the number of tags in the script: the "codes with numbers"
    // row has five tags and counts 2.
    std::int32_t TagCount;
};

// The encoder's worked cases, one message from an even output position.
const EncodeCase EncodeCases[] = {
    {"colour and text", "{STR}{WHITE}\r\nHi\r\n{/STR}{@:0000}", false, false, "00 80 FF 00 28 49 FF FF 00 80", 1},
    {"colour and text, BIN", "{STR}{WHITE}\r\nHi\r\n{/STR}{@:0000}", true, false, "00 80 FF 00 B8 97 FF FF 00 80", 1},
    {"odd body gets a pad", "{STR}{WHITE}\r\nHey\r\n{/STR}", false, false, "00 80 FF 00 28 45 59 FF FF 00 00 80", 1},
    {"text before the first break is dropped", "{STR}abc\r\ndef\r\n{/STR}", false, false,
     "00 80 44 45 46 FF FF 00 00 80", 0},
    {"end tag overwrites two bytes", "{STR}\r\nAB{/STR}", false, false, "00 80 FF FF 00 80", 0},
    {"two parts in one message", "{STR}\r\nA \r\n{/STR:NEXT}{STR}\r\nB\r\n{/STR}", false, false,
     "00 80 21 00 FF FF 00 10 00 80 22 FF FF 00 00 80", 0},
    {"EXT words", "{STR:EXT}\r\n1234ABCD\r\n{/STR}", false, false, "34 12 CD AB FF FF 00 80", 0},
    {"EXT words across line breaks", "{STR:EXT}\r\n1234\r\nabcd\r\n{/STR:END}", false, false,
     "34 12 CD AB FF FF 00 90", 0},
    {"JAP run with a code and a mark", "{STR}\r\n{JAP}Ab{JAP:1234}{/JAP:|0205|}\r\n{/STR}", false, false,
     "00 80 E0 7C 01 E0 97 01 FC 05 E0 34 12 FF FF 00 00 80", 0},
    {"JAP run: spaces, breaks, punctuation, digits, others", "{STR}\r\n{JAP}0 {{\r\nz\xc0{/JAP}\r\n{/STR}", false,
     false, "00 80 E0 72 01 FF FE E0 0E 01 FF FD E0 AF 01 A0 FF FF 00 80", 0},
    {"last pair without its fifth character is lost", "{STR}\r\n{JAP}ABC{/JAP:|0105|0307}\r\n{/STR}", false, false,
     "00 80 E0 7C 01 FC 05 E0 7D 01 E0 7E 01 FF FF 00 00 80", 0},
    {"SPACING run", "{STR}\r\n{SPACING}ab{/SPACING:|0205|}\r\n{/STR}", false, false, "00 80 41 42 FC 05 FF FF 00 80",
     0},
    {"first pair of a position wins", "{STR}\r\n{SPACING}ab{/SPACING:|0105|0107|}\r\n{/STR}", false, false,
     "00 80 41 FC 05 42 FF FF 00 80", 0},
    {"pairs out of order, at position 0 and past the run", "{STR}\r\n{SPACING}abc{/SPACING:|0307|0009|0105|0908|0106|}\r\n{/STR}",
     false, false, "00 80 41 FC 05 42 43 FC 07 FF FF 00 00 80", 0},
    {"{/SPACING} opens a new run and drops the bytes", "{STR}\r\n{SPACING}ab{/SPACING}c{/SPACING:|0101|}\r\n{/STR}",
     false, false, "00 80 43 FC 01 FF FF 00 00 80", 0},
    {"double brace is one brace", "{STR}\r\n{{x}\r\n{/STR}", false, false, "00 80 5B 58 5D FF FF 00 00 80", 0},
    {"substring match in table order", "{BLUE GREEN}{white}", false, false, "FF 01 FF 00", 2},
    {"OPT DEF AL:VERT in MES mode", "{OPT}{DEF}{AL:VERT}", false, false, "FF F9 FF F9 FF FA", 3},
    {"OPT DEF AL:VERT in BIN mode", "{OPT}{DEF}{AL:VERT}", true, false, "FF F4 FF F9 FF F0", 3},
    {"codes with numbers", "{#}{FF23}{POSY1:0A}{ICO:05}{DRV:E5/01}", false, false, "FF F7 FF 23 F8 0A F0 05 E5 01",
     2},
    {"remaining counted tags", "{YELLOW}{RED}{GRAY}{BROWN}{YES/NO}{AL:HORZ}{/OPT}{POSY2:01}{LNX1:02}{LNX2:03}", false,
     false, "FF 04 FF 02 FF 09 FF 0A FF F6 FF FB FF F3 F9 01 FD 02 FE 03", 10},
    {"short and long VAR fields", "{VAR:7}{VAR:123}", false, false, "FF 07 FF 12", 2},
    {"unknown end code", "{STR}\r\nA\r\n{/STR:55}", false, false, "00 80 21 FF FF 00 00 55", 0},
    {"ANSI shift in MES mode", "{STR}\r\n\xc0\xe0\xa8\r\n{/STR}", false, true, "00 80 60 80 88 FF FF 00 00 80", 0},
    {"ANSI shift in BIN mode", "{STR}\r\n\xc0\xe0\r\n{/STR}", true, true, "00 80 80 60 FF FF 00 80", 0},
    {"no ANSI shift", "{STR}\r\n\xc0\xe0\r\n{/STR}", false, false, "00 80 A0 C0 FF FF 00 80", 0},
    {"a tab", "{STR}\r\n\t\r\n{/STR}", false, false, "00 80 E9 FF FF 00 00 80", 0},
    {"a tab, BIN", "{STR}\r\n\t\r\n{/STR}", true, false, "00 80 F7 FF FF 00 00 80", 0},
    {"LF without CR does not open the line", "{STR}a\nb\r\nc\r\n{/STR}", false, false, "00 80 43 FF FF 00 00 80", 0},
    {"CR CR LF in text", "{STR}\r\nA\r\r\n{/STR}", false, false, "00 80 21 FF FF FF 00 80", 0},
    {"JAP run left open writes nothing of its text", "{STR}\r\nA{JAP}BC{@:0000}", false, false, "00 80 21", 0},
    {"tags inside a run are written at once", "{STR}\r\n{SPACING}a{RED}b{/SPACING:|0201|}", false, false,
     "00 80 FF 02 41 42 FC 01", 1},
};

TEST(EncodeMessageTest, WritesTheBytesOfEveryCase) {
    for (const auto& c : EncodeCases) {
        const auto result = EncodeOne(c.Script, c.BinMode, c.AnsiShift);
        // Both sides pass through ToHex, so a failure prints readable hex and the spacing used in
        // the table does not matter.
        EXPECT_EQ(ToHex(result.Bytes), ToHex(HexBytes(c.Bytes))) << c.Name;
        EXPECT_EQ(result.TagCount, c.TagCount) << c.Name;
        // The message is evaluated only when the expectation fails, that is when the log has a
        // line, so front() is not called on an empty log.
        EXPECT_TRUE(result.Log.empty()) << c.Name << ": " << result.Log.front();
    }
}

// More pairs than a run has positions: a position named only after hundreds
// of repeats of another still gets its mark.
TEST(EncodeMessageTest, APositionNamedAfterManyRepeatsKeepsItsMark) {
    // The run has two characters, hence two positions that can take a mark.
    std::string script = "{STR}\r\n{SPACING}ab{/SPACING:";
    for (int i = 0; i < 300; ++i) script += "|0101";
    // A pair is two digits of position, two of mark and one closing character. The last "|" is
    // that fifth character for 0202; without it the pair would be lost.
    script += "|0202|}\r\n{/STR}";
    // Position 1 gets a single FC 01 despite its 300 pairs, and position 2 still gets FC 02.
    EXPECT_EQ(ToHex(EncodeOne(script.c_str(), false, false).Bytes), ToHex(HexBytes("00 80 41 FC 01 42 FC 02 FF FF 00 80")));
}

TEST(EncodeMessageTest, StopsAfterTheTagThatEndsTheMessageBlockOrContainer) {
    const struct {
        const char* Script;
        scrivolt::MessageStop Stop;
        std::size_t Position;
        std::int32_t ExpectedTags;
    } cases[] = {
        {"{STR}{@:0000}rest", scrivolt::MessageStop::MessageEnd, 13, 0},
        {"{/MES:0012}rest", scrivolt::MessageStop::BlockEnd, 11, 0x12},
        {"{/MES:12345}", scrivolt::MessageStop::BlockEnd, 12, 0x1234},
        {"{/BIN}rest", scrivolt::MessageStop::ContainerEnd, 6, 0},
        {"{STR}\r\nA", scrivolt::MessageStop::ScriptEnd, 8, 0},
        {"{STR}{@:0000}", scrivolt::MessageStop::MessageEnd, 13, 0},  // the tag, not the script's end
    };
    for (const auto& c : cases) {
        platform::SeekableBuffer output;
        scrivolt::CompileState state{c.Script, output};
        testing_support::RecordingHost log;
        const scrivolt::EncodedMessage message = scrivolt::EncodeMessage(state, {log, false});
        EXPECT_EQ(message.Stop, c.Stop) << c.Script;
        EXPECT_EQ(state.ScriptPos, c.Position) << c.Script;
        EXPECT_EQ(message.ExpectedTagCount, c.ExpectedTags) << c.Script;
    }
}

// Four bad tags in one script show that the encoder goes on after each one. Tags that open a block
// or a container get the "unexpected" wording, since they have no place inside a message.
TEST(EncodeMessageTest, ReportsUnknownAndMisplacedTagsInUtf8AndWritesNothing) {
    const auto result = EncodeOne("{FOO}{MES:0003}{bin:0001}{\xc6\xf3\xea}");
    EXPECT_TRUE(result.Bytes.empty());
    EXPECT_EQ(result.TagCount, 0);
    // Lines come in script order. ASCII letters are logged in upper case (bin becomes BIN), while
    // the Windows-1251 bytes C6 F3 EA become UTF-8 with their case kept.
    const std::vector<std::string> expected = {
        "Такого не знаю: {FOO}, проверяй исходник!",
        "Хм... Неожиданно {MES:0003}!",
        "Хм... Неожиданно {BIN:0001}!",
        "Такого не знаю: {Жук}, проверяй исходник!",
    };
    EXPECT_EQ(result.Log, expected);
}

// A number field is cut from a fixed place in the tag, and the error quotes it after a "$". In "{
// VAR:12}" the leading space shifts the text by one, so the two characters taken are ":1". Letters
// are quoted in upper case, as in '$XYZ', and an empty field leaves the "$" alone.
TEST(EncodeMessageTest, BadNumberFieldsRaiseTheConversionError) {
    const struct {
        const char* Script;
        const char* Message;
    } cases[] = {
        {"{ VAR:12}", "'$:1' is not a valid integer value"},
        {"{ICO:}", "'$' is not a valid integer value"},
        {"{/MES:xyz}", "'$XYZ' is not a valid integer value"},
        {"{STR:EXT}\r\n12G4", "'$12G4' is not a valid integer value"},
        {"{JAP}{/JAP:|zz05|}", "'$ZZ' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            EncodeOne(c.Script);
            // Reached only if nothing was thrown. ADD_FAILURE does not end the test, so the
            // remaining rows still run.
            ADD_FAILURE() << "no error for " << c.Script;
        } catch (const platform::ConversionError& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
}

TEST(EncodeMessageTest, AnExtStringWithoutEndTagEndsWithItsMessage) {
    platform::SeekableBuffer output;
    scrivolt::CompileState state{"{STR:EXT}\r\n1234{@:0000}{STR}\r\nHi\r\n{/STR}{@:0001}", output};
    testing_support::RecordingHost log;
    EXPECT_EQ(scrivolt::EncodeMessage(state, {log, false}).Stop, scrivolt::MessageStop::MessageEnd);
    // The next message's text is text again, not words.
    scrivolt::EncodeMessage(state, {log, false});
    EXPECT_EQ(testing_support::ToHex(output.Bytes()),
              testing_support::ToHex(testing_support::HexBytes("34 12 00 80 28 49 FF FF 00 80")));
}

// Cases the script format leaves open, each settled without reading past the script.
TEST(EncodeMessageTest, SettlesIrregularEndsWithoutReadingPastTheScript) {
    const struct {
        const char* Name;
        const char* Script;
        const char* Bytes;
        std::size_t LogLines;
    } cases[] = {
        {"end tag as the first thing steps back no further than the message start", "{/STR}", "FF FF 00 80", 0},
        {"end tag after one byte steps back one byte", "{STR}{/STR}", "FF FF 00 80", 0},
        {"a brace as the last byte is an empty, unknown tag", "{STR}\r\nA{", "00 80 21", 1},
        {"an incomplete trailing EXT unit is dropped", "{STR:EXT}\r\n1234AB", "34 12", 0},
        {"a lone trailing EXT character is dropped", "{STR:EXT}\r\n12345", "34 12", 0},
        {"three trailing EXT characters are dropped", "{STR:EXT}\r\n1234ABC", "34 12", 0},
        {"STR:EXT at the very end skips what there is", "{STR:EXT}\r", "", 0},
        {"every close writes the collected text again", "{JAP}A{/JAP}{/JAP:|0101|}{JAP:0102}{/JAP}",
         "E0 7C 01 E0 7C 01 FC 01 E0 7C 01 E0 02 01", 0},
        {"a placeholder with no code left writes nothing", "{JAP}{JAP:0102}{/JAP}{/JAP}", "E0 02 01", 0},
    };
    for (const auto& c : cases) {
        const auto result = EncodeOne(c.Script);
        EXPECT_EQ(ToHex(result.Bytes), ToHex(HexBytes(c.Bytes))) << c.Name;
        EXPECT_EQ(result.Log.size(), c.LogLines) << c.Name;
    }
}

// The bytes of a few characters, one of each kind the writing treats apart,
// as the format defines them (not as the encoder computes them): in plain
// text under each mode and shift, and inside a JAP run.
struct CharacterBytes {
    char Character;
    std::uint8_t Mes, MesAnsi, Bin, BinAnsi;  // plain text
    const char* Jap;
};
constexpr CharacterBytes Alphabet[] = {
    {'A', 0x21, 0x21, 0xBF, 0xBF, "E0 7C 01"},     // a letter: its code less 20, flipped from E0 in BIN
    {'z', 0x5A, 0x5A, 0x86, 0x86, "E0 AF 01"},
    {'0', 0x10, 0x10, 0xD0, 0xD0, "E0 72 01"},     // a digit
    {' ', 0x00, 0x00, 0x00, 0x00, "FF FE"},        // code 0 is not flipped
    {'\x01', 0xE1, 0xE1, 0xFF, 0xFF, "E1"},        // below the space, wrapping round
    {'\xbf', 0x9F, 0x9F, 0x41, 0x41, "9F"},        // just below the shifted letters
    {'\xc0', 0xA0, 0x60, 0x40, 0x80, "A0"},        // the first shifted letter
    {'\xff', 0xDF, 0x9F, 0x01, 0x41, "DF"},        // the last one
    {'\r', 0xFF, 0xFF, 0xFF, 0xFF, "FF"},          // line ends keep their control codes
    {'\n', 0xFD, 0xFD, 0xFD, 0xFD, "FD"},
};
constexpr CharacterBytes Brace = {'{', 0x5B, 0x5B, 0x85, 0x85, "E0 0E 01"};

std::uint8_t PlainByte(const CharacterBytes& c, bool binMode, bool ansiShift) {
    return binMode ? (ansiShift ? c.BinAnsi : c.Bin) : (ansiShift ? c.MesAnsi : c.Mes);
}

// A run of text between two tags is read and written in blocks of sixteen
// when it ends within them: every length around the block, with a doubled
// brace at its start, inside it or at its end, with text after the closing tag
// or the script's end close behind, must write each character as its own
// bytes, in plain text and in a JAP run.
TEST(EncodeMessageTest, RunsOfEveryLengthAroundABlockWriteEachCharacter) {
    constexpr std::size_t kinds = std::size(Alphabet);
    const auto append = [](testing_support::Bytes& to, const testing_support::Bytes& more) {
        to.insert(to.end(), more.begin(), more.end());
    };
    for (std::size_t length = 0; length <= 34; ++length) {
        for (const std::size_t brace : {std::size_t{0}, std::size_t{1}, length / 2, length, std::size_t{99}}) {
            if (brace != 99 && brace > length) continue;
            std::string run;  // as written in the script
            std::vector<const CharacterBytes*> read;
            for (std::size_t i = 0; i <= length; ++i) {
                if (i == brace) {
                    run += "{{";
                    read.push_back(&Brace);
                }
                if (i == length) break;
                const CharacterBytes& c = Alphabet[(i + length) % kinds];
                run += c.Character;
                read.push_back(&c);
            }
            for (const std::size_t after : {std::size_t{0}, std::size_t{20}}) {
                const std::string tail(after, 'z');
                const std::string trace = "length " + std::to_string(length) + ", brace at " + std::to_string(brace) +
                                          ", " + std::to_string(after) + " bytes after";
                for (const bool binMode : {false, true}) {
                    for (const bool ansiShift : {false, true}) {
                        testing_support::Bytes plain = HexBytes("00 80");
                        for (const CharacterBytes* c : read) plain.push_back(PlainByte(*c, binMode, ansiShift));
                        plain.insert(plain.end(), {0xFF, 0x02});
                        plain.insert(plain.end(), after, PlainByte(Alphabet[1], binMode, ansiShift));
                        EXPECT_EQ(ToHex(EncodeOne("{STR}\r\n" + run + "{RED}" + tail, binMode, ansiShift).Bytes),
                                  ToHex(plain))
                            << trace << ", bin " << binMode << ", ansi " << ansiShift;
                    }
                }
                // A JAP code ends the run, and the close writes it all.
                testing_support::Bytes jap;
                for (const CharacterBytes* c : read) append(jap, HexBytes(c->Jap));
                append(jap, HexBytes("E0 34 12"));
                for (std::size_t i = 0; i < after; ++i) append(jap, HexBytes(Alphabet[1].Jap));
                EXPECT_EQ(ToHex(EncodeOne("{JAP}" + run + "{JAP:1234}" + tail + "{/JAP}").Bytes), ToHex(jap)) << trace;
            }
        }
    }
}

// Runs and messages of megabytes are read where they lie in the script and
// written a part at a time: across every such boundary, with codes, a doubled
// brace, marks (one where a long stretch begins) and a second close, they
// must write each character's bytes as a short run does, and the end tag must
// step back over the last two bytes and pad as it does in a short message.
TEST(EncodeMessageTest, RunsOfMegabytesWriteEachCharacter) {
    const auto letters = [](std::size_t count, std::size_t seed) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(0x20 + (i * 7 + seed) % 0x5B);  // below "{"
        return text;
    };
    const auto japBytes = [](std::string_view text, testing_support::Bytes& bytes) {
        for (const char c : text) {
            const scrivolt::format::EncodedChar encoded = scrivolt::format::EncodeExtendedChar(static_cast<std::uint8_t>(c));
            bytes.insert(bytes.end(), encoded.Bytes, encoded.Bytes + encoded.Size);
        }
    };
    const std::string head = letters(7, 1);
    const std::string longer = letters(70 * 1024, 2);     // more than a part
    const std::string longest = letters(400 * 1024, 3);   // the message past a megabyte with it
    const std::string run = "Ab{JAP:1234}" + head + longer + "{{{JAP:4321}" + longest + "xyz";
    // The text as read, a NUL for each code; marks after characters 1 and 10 (where `longer` begins).
    const std::string text = "Ab" + std::string(1, '\0') + head + longer + "{" + std::string(1, '\0') + longest + "xyz";
    testing_support::Bytes first;
    std::size_t codes = 0;
    for (std::size_t k = 1; k <= text.size(); ++k) {
        if (text[k - 1] == '\0') {
            const testing_support::Bytes code = codes++ == 0 ? HexBytes("E0 34 12") : HexBytes("E0 21 43");
            first.insert(first.end(), code.begin(), code.end());
        } else {
            japBytes(text.substr(k - 1, 1), first);
        }
        if (k == 1) first.insert(first.end(), {0xFC, 0x05});
        if (k == 10) first.insert(first.end(), {0xFC, 0x07});
    }
    // The second close has no codes left: its placeholders write nothing.
    testing_support::Bytes second;
    for (const char c : text)
        if (c != '\0') japBytes(std::string_view(&c, 1), second);
    for (const bool oddEnd : {false, true}) {
        const std::string after = oddEnd ? "q" : "";
        testing_support::Bytes expected = HexBytes("00 80");
        expected.insert(expected.end(), first.begin(), first.end());
        expected.insert(expected.end(), second.begin(), second.end());
        for (const char c : after) expected.push_back(scrivolt::WritingByte(static_cast<std::uint8_t>(c), false, false));
        expected.insert(expected.end(), {0xFF, 0xFF});
        if (expected.size() % 2 != 0) expected.push_back(0x00);
        expected.insert(expected.end(), {0x00, 0x80});
        const auto result = EncodeOne("{STR}\r\n{JAP}" + run + "{/JAP:|0105|0A07|}{/JAP}" + after + "\r\n{/STR}{@:0000}");
        ASSERT_EQ(result.Bytes.size(), expected.size()) << "odd end " << oddEnd;
        EXPECT_TRUE(result.Bytes == expected) << "odd end " << oddEnd;
    }
    // Plain text of megabytes, each character its writing byte.
    for (const std::size_t length : {std::size_t{3} << 20, (std::size_t{3} << 20) + 1}) {
        const std::string plain = letters(length, 4);
        testing_support::Bytes expected = HexBytes("00 80");
        for (const char c : plain) expected.push_back(scrivolt::WritingByte(static_cast<std::uint8_t>(c), true, true));
        expected.insert(expected.end(), {0xFF, 0xFF});
        if (expected.size() % 2 != 0) expected.push_back(0x00);
        expected.insert(expected.end(), {0x00, 0x80});
        const auto result = EncodeOne("{STR}\r\n" + plain + "\r\n{/STR}{@:0000}", true, true);
        ASSERT_EQ(result.Bytes.size(), expected.size()) << length;
        EXPECT_TRUE(result.Bytes == expected) << length;
    }
}

// The script buffer is reused from file to file and never shrunk, so a
// script ending within sixteen bytes of its last tag has an earlier, larger
// script's bytes behind it: none of them may be read as its own.
TEST(EncodeMessageTest, AScriptEndingCloseBehindATagReadsNothingOfTheBufferPastIt) {
    for (std::size_t length = 0; length <= 33; ++length) {
        const std::string script = "{STR}\r\n{RED}" + std::string(length, 'A');
        for (const char stale : {'{', 'A', '\0'}) {
            platform::SeekableBuffer output;
            scrivolt::CompileState state{script + std::string(40, stale), script.size(), output};
            testing_support::RecordingHost log;
            scrivolt::EncodeMessage(state, {log, false});
            testing_support::Bytes expected = HexBytes("00 80 FF 02");
            expected.insert(expected.end(), length, 0x21);
            EXPECT_EQ(ToHex(output.Bytes()), ToHex(expected)) << length << " characters, then '" << stale << "'";
            EXPECT_EQ(state.ScriptPos, script.size()) << length;
        }
    }
}

// The end tag normally moves back over two bytes, and the second message opens with one. It must
// stop at that message's own start.
TEST(EncodeMessageTest, EndTagNeverStepsBackIntoThePreviousMessage) {
    platform::SeekableBuffer output;
    scrivolt::CompileState state{"{STR}\r\nA\r\n{/STR}{@:0000}{/STR}{@:0001}", output};
    testing_support::RecordingHost log;
    scrivolt::EncodeMessage(state, {log, false});
    const std::uint64_t firstEnd = output.Position();
    scrivolt::EncodeMessage(state, {log, false});
    EXPECT_EQ(ToHex(output.Bytes()), ToHex(HexBytes("00 80 21 FF FF 00 00 80  FF FF 00 80")));
    // The first message is 5 bytes up to FF FF, a pad and the end code, so 8. Stepping back from
    // there would have overwritten its 00 80.
    EXPECT_EQ(firstEnd, 8u);
}

}  // namespace
