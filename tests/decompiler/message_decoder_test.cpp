/*
 * Feeds hand-written message bytes to the decoder and compares the script text, log lines and
 * counters that come out. Most tests go through Decode, which turns hex into one message and hands
 * it to DecodeMessages; that helper steps a single DecoderState through the messages and packs the
 * outcome into Decoded. The step-count test drives the same loop itself, because it needs to see
 * how many steps were taken. In both loops the state gets its bytes and size first, is then reset,
 * and is stepped until it reports the message's end.
 */
#include <gtest/gtest.h>

#include "decompiler/message_decoder.h"
#include "tests/decompiler/decoder_test_support.h"
#include "tests/support/workspace.h"

namespace scrivolt {
namespace {

using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::LogLines;
using testing_support::Script;

// What one decoding run leaves behind. DecodeMessages fills it by position, so the order of the
// fields must match its return statement.
struct Decoded {
    std::string Text;
    std::vector<std::string> Log;
    // Read from the state after the last message. Known control codes such as {RED} raise it,
    // while tags kept for unknown codes, such as {FF05}, do not.
    std::uint32_t TagCount;
    // Raised by the JAP space FF FE but not by the line break FF FD.
    std::int32_t JapCount;
};

// Decodes the messages one after another with one state, as the batch does
// within a block, and returns the text of all of them.
Decoded DecodeMessages(const std::vector<Bytes>& messages, bool binMode = false, bool ansiShift = false) {
    LogLines log;
    const DecompileServices services{log, ansiShift};
    // Declared outside the loop on purpose: whatever one message leaves in the state is still
    // there when the next begins, so a test with two messages shows what the reset clears.
    DecoderState state;
    state.BinMode = binMode;
    std::string text;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        state.MessageBytes = messages[i];
        // The size is held apart from the bytes, so both must be replaced together, before the
        // reset and the first step.
        state.MessageSize = static_cast<std::int32_t>(messages[i].size());
        // Without this the second message would start at the place and in the run where the first
        // one stopped. The index given to each step is the number in front of log lines such as
        // "0: ...".
        ResetForMessage(state);
        while (!AtMessageEnd(state)) text += DecodeStep(state, static_cast<int>(i), services);
    }
    return {text, log.Lines, state.TagCount, state.JapCount};
}

// Decodes one message, so its index is 0 and the logged lines that carry a message number start
// with "0:".
Decoded Decode(std::string_view hex, bool binMode = false, bool ansiShift = false) {
    return DecodeMessages({HexBytes(hex)}, binMode, ansiShift);
}

struct Case {
    const char* Name;
    // Hex text for HexBytes. Outside BIN mode a letter's byte is its ASCII code less 20 hex, so 21
    // is A and 45 is e.
    const char* Bytes;
    bool BinMode;
    // A run's closing tag lists one pair for each FC code in it: the characters counted so far,
    // then the operand. In 21 22 FC 05 two letters precede the code, which gives 0205. A brace is
    // written doubled and counts two, so 5B 21 FC 01 gives 0301. The count starts again after a
    // control code: 21 FF 02 22 FC 05 gives 0105, not 0205.
    const char* Expected;  // "↵" stands for CR LF
    std::vector<std::string> Log;
    std::uint32_t TagCount;
};

// FF FF ends a string only when 00 follows; otherwise it is a space. The byte after that picks the
// closing tag: 80 plain, 90 END, 10 NEXT, and another value is written in hex and logged. Extra
// zeros may stand before it: FF FF 00 00 80 closes silently, FF FF 00 00 00 80 closes but logs an
// error, and with four zeros the fourth is itself taken as the code, giving {/STR:00}. A message
// that does not begin with 00 80 is read as an EXT string of 16-bit words, low byte first, so 34
// 12 prints as 1234.
TEST(MessageDecoder, DecodesEachKindOfCode) {
    const Case cases[] = {
        {"empty string: the end starts the body", "00 80 FF FF 00 80", false, "{STR}↵↵{/STR}", {}, 0},
        {"colour stays on the STR line", "00 80 FF 02 21 FF FF 00 00 80", false, "{STR}{RED}↵A↵{/STR}", {}, 1},
        {"worked example", "00 80 FF 00 28 45 4C 4C 4F FF FD 37 4F 52 4C 44 FF FF 00 80", false,
         "{STR}{WHITE}↵Hello↵World↵{/STR}", {}, 1},
        {"BIN mode letters", "00 80 FF 00 B8 97 FF FF 00 80", true, "{STR}{WHITE}↵Hi↵{/STR}", {}, 1},
        {"FF FF without 00 is a space", "00 80 21 FF FF 02 FF FF 00 80", false, "{STR}↵A {RED}↵{/STR}", {}, 1},
        {"three zeros after the end mark", "00 80 21 FF FF 00 00 00 80", false, "{STR}↵A↵{/STR}",
         {"0: Ошибка в конце строки!"}, 0},
        {"four zeros: the fourth is the end code", "00 80 21 FF FF 00 00 00 00 80", false, "{STR}↵A↵{/STR:00}",
         {"0: Ошибка в конце строки!", "Неизвестный конечный код: $00 - может ошибка?"}, 0},
        {"end codes", "00 80 21 FF FF 00 90 00 80 21 FF FF 00 00 10 00 80 FF FF 00 55", false,
         "{STR}↵A↵{/STR:END}{STR}↵A↵{/STR:NEXT}{STR}↵↵{/STR:55}",
         {"Неизвестный конечный код: $55 - может ошибка?"}, 0},
        {"00 80 after a control code opens a string", "00 80 FF 00 00 80 21 00 80 FF FF 00 80", false,
         "{STR}{WHITE}{STR}↵A \xA0↵{/STR}", {}, 1},
        {"bytes between strings are skipped", "00 80 FF FF 00 80 00 00 12 00 80 21 FF FF 00 80", false,
         "{STR}↵↵{/STR}{STR}↵A↵{/STR}", {}, 0},
        {"SPACING run opens before the body's line break", "00 80 21 22 FC 05 23 FF FF 00 80", false,
         "{STR}{SPACING}↵ABC{/SPACING:|0205|}↵{/STR}", {}, 0},
        {"JAP run with a spacing code", "00 80 E0 7C 01 E0 7D 01 FC 03 E0 7E 01 FF FF 00 80", false,
         "{STR}↵{JAP}ABC{/JAP:|0203|}↵{/STR}", {}, 0},
        {"JAP spaces and a line break inside the run", "00 80 FF FE FF FD FF FE FC 07 FF FF 00 80", false,
         "{STR}↵{JAP} ↵ {/JAP:|0207|}↵{/STR}", {}, 0},
        {"JAP code tag and doubled brace", "00 80 E0 34 12 E0 0E 01 E0 E2 00 FF FF 00 80", false,
         "{STR}↵{JAP}{JAP:1234}{{,{/JAP}↵{/STR}", {}, 0},
        {"single-byte brace counts two towards the position", "00 80 5B 21 FC 01 FF FF 00 80", false,
         "{STR}{SPACING}↵{{A{/SPACING:|0301|}↵{/STR}", {}, 0},
        {"JAP run closing inside a SPACING run takes all pairs", "00 80 21 FC 05 E0 7C 01 FC 06 21 FF FF 00 80",
         false, "{STR}{SPACING}↵A{JAP}A{/JAP:|0105|0106|}A↵{/STR}", {}, 0},
        {"SPACING run after a control code between text opens after the code's tag",
         "00 80 21 FF 02 22 FC 05 23 FF FF 00 80", false, "{STR}↵A{RED}{SPACING}BC{/SPACING:|0105|}↵{/STR}", {}, 1},
        {"a control code closes an open SPACING run before its tag", "00 80 21 FC 05 FF 02 22 FF FF 00 80", false,
         "{STR}{SPACING}↵A{/SPACING:|0105|}{RED}B↵{/STR}", {}, 1},
        {"JAP run, control code, SPACING run and line break in one text",
         "00 80 E0 7C 01 FC 03 FF 02 21 FC 04 22 FF FD 23 FF FF 00 80", false,
         "{STR}↵{JAP}A{/JAP:|0103|}{RED}{SPACING}AB{/SPACING:|0104|}↵C↵{/STR}", {}, 1},
        {"JAP spaces and line feeds between extended characters",
         "00 80 E0 7C 01 FF FE E0 7D 01 FF FD E0 7E 01 FC 03 FF FF 00 80", false, "{STR}↵{JAP}A B↵C{/JAP:|0403|}↵{/STR}", {}, 0},
        {"a JAP space in an open SPACING run ends the text run", "00 80 21 FC 05 E0 7C 01 FF FE 22 FF FF 00 80", false,
         "{STR}{SPACING}↵A{JAP}A{/SPACING:|0105|} {/JAP}B↵{/STR}", {}, 0},
        {"a SPACING run after a line feed in a JAP run opens after the line feed",
         "00 80 E0 7C 01 FF FD 21 FC 04 FF FF 00 80", false, "{STR}↵{JAP}A↵{SPACING}{/JAP}A{/SPACING:|0104|}↵{/STR}",
         {}, 0},
        {"control codes between text, an unknown one logged", "00 80 21 FF 05 22 FF 02 5B 23 FF FF 00 80", false,
         "{STR}↵A{FF05}B{RED}{{C↵{/STR}", {"0: Получен неизвестный тег {FF05}, бывает..."}, 1},
        {"long text with a brace, a tag and a code in its middle",
         "00 80 21 22 23 24 25 26 27 28 29 2A 2B 2C 5B 2D 2E 2F 30 31 32 33 34 35 FF 02 "
         "21 22 23 24 25 26 27 28 29 2A 2B E5 07 FF FF 00 80",
         false, "{STR}↵ABCDEFGHIJKL{{MNOPQRSTU{RED}ABCDEFGHIJK{DRV:E5/07}↵{/STR}",
         {"0: Неизвестный управляющий код $E5, бывает..."}, 1},
        {"a spacing code after long text takes its position in characters",
         "00 80 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F 30 FC 03 FF FF 00 80", false,
         "{STR}{SPACING}↵ABCDEFGHIJKLMNOP{/SPACING:|1003|}↵{/STR}", {}, 0},
        {"OPT and AL:VERT in MES mode", "00 80 FF F9 FF F4 FF F0 FF FA FF FF 00 80", false,
         "{STR}↵{OPT}{OPT}{AL:VERT}{AL:VERT}↵{/STR}", {}, 4},
        {"DEF in BIN mode", "00 80 FF F9 FF FF 00 80", true, "{STR}↵{DEF}↵{/STR}", {}, 1},
        {"counted controls on the STR line", "00 80 FF 01 FF 03 FF 04 FF 09 FF 0A FF F3 FF F6 FF FB FF FF 00 80",
         false, "{STR}{BLUE}{GREEN}{YELLOW}{GRAY}{BROWN}{/OPT}{YES/NO}{AL:HORZ}↵↵{/STR}", {}, 8},
        {"body-starting controls", "00 80 FF E2 FF F7 FF FF 00 80", false, "{STR}↵{VAR:E2}{#}↵{/STR}", {}, 1},
        {"operand codes", "00 80 F8 01 F9 02 FD 03 FE 04 F0 05 FF FF 00 80", false,
         "{STR}{POSY1:01}{POSY2:02}{LNX1:03}{LNX2:04}↵{ICO:05}↵{/STR}", {}, 5},
        {"unknown codes are kept and logged, not counted", "00 80 E5 07 FF 05 FF FF 00 80", false,
         "{STR}{DRV:E5/07}{FF05}↵↵{/STR}",
         {"0: Неизвестный управляющий код $E5, бывает...", "0: Получен неизвестный тег {FF05}, бывает..."}, 0},
        {"a string start right after a JAP space", "00 80 E0 7C 01 FF FE 00 80 21 FF FF 00 80", false,
         "{STR}↵{JAP}A {STR}{/JAP}A↵{/STR}", {}, 0},
        {"a long closing tag and a bad end in few bytes", "00 80 E0 7C 01 FC 01 FC 02 FC 03 E5 07 FF FF 00 00 00 10",
         false, "{STR}↵{JAP}A{/JAP:|0101|0102|0103|}{DRV:E5/07}↵{/STR:NEXT}",
         {"0: Неизвестный управляющий код $E5, бывает...", "0: Ошибка в конце строки!"}, 0},
        {"EXT strings with NEXT", "34 12 FF FF 00 10 78 56 FF FF 00 80", false,
         "{STR:EXT}↵1234↵{/STR:NEXT}{STR:EXT}↵5678↵{/STR}", {}, 0},
        {"EXT words after the end are consumed silently", "12 34 FF FF 00 80 AB CD FF FF 00 90", false,
         "{STR:EXT}↵3412↵{/STR}↵{/STR:END}", {}, 0},
        {"EXT unknown end code", "12 34 FF FF 00 66", false, "{STR:EXT}↵3412↵{/STR:66}",
         {"Неизвестный конечный код: $66 - скорее ошибка."}, 0},
    };
    for (const auto& c : cases) {
        const Decoded decoded = Decode(c.Bytes, c.BinMode);
        EXPECT_EQ(decoded.Text, Script(c.Expected)) << c.Name;
        // The whole list is compared, so an extra line, a missing one or a changed order fails,
        // and an empty list demands silence.
        EXPECT_EQ(decoded.Log, c.Log) << c.Name;
        EXPECT_EQ(decoded.TagCount, c.TagCount) << c.Name;
    }
}

// A damaged table can make every message of a block read up to 64 KB, most
// of which may write no text: such a stretch costs the decoder one step, not
// one for each byte or word, and a long EXT string is taken in one step too.
TEST(MessageDecoder, TakesAStretchThatWritesNoTextInFewSteps) {
    const auto Repeated = [](std::string_view text, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i) out += text;
        return out;
    };
    struct StretchCase {
        const char* Name;
        const char* Head;
        const char* Repeated;  // this many times in the middle
        std::size_t Times;
        const char* Tail;
        // A std::string rather than a literal, because the long EXT case builds its text when the
        // test runs.
        std::string Expected;
    };
    // Each middle part holds bytes that a careless search could stop at. 80 00 11 repeated
    // contains both bytes of the string start 00 80 but not in that order. AB FF FF CD begins at
    // an even offset, so it reads as the words AB FF and FF CD, and its FF FF is no end mark. The
    // 4001 single bytes after a six-byte head leave half a word at the end.
    const StretchCase cases[] = {
        {"bytes between strings", "00 80 21 FF FF 00 80", "00", 4000, "00 80 22 FF FF 00 80",
         "{STR}↵A↵{/STR}{STR}↵B↵{/STR}"},
        {"bytes between strings up to the message's end", "00 80 21 FF FF 00 80", "80 00 11", 1500, "00",
         "{STR}↵A↵{/STR}"},
        {"words after a closed EXT string, with FF FF across two of them", "34 12 FF FF 00 80", "AB FF FF CD",
         1000, "FF FF 00 90", "{STR:EXT}↵1234↵{/STR}↵{/STR:END}"},
        {"words after a closed EXT string up to an odd end", "34 12 FF FF 00 80", "CD", 4001, "",
         "{STR:EXT}↵1234↵{/STR}"},
        {"a long EXT string", "", "34 12", 2000, "FF FF 00 80",
         "{STR:EXT}↵" + Repeated("1234", 2000) + "↵{/STR}"},
    };
    // Far below the thousands of bytes in each middle part, so a decoder that took a step for each
    // byte or word would exceed it at once.
    constexpr int MostSteps = 8;
    for (const auto& c : cases) {
        Bytes message = HexBytes(c.Head);
        const Bytes repeated = HexBytes(c.Repeated);
        for (std::size_t i = 0; i < c.Times; ++i) message.insert(message.end(), repeated.begin(), repeated.end());
        const Bytes tail = HexBytes(c.Tail);
        message.insert(message.end(), tail.begin(), tail.end());
        const std::string expected = Script(c.Expected);

        LogLines log;
        const DecompileServices services{log, false};
        DecoderState state;
        state.MessageBytes = message;
        state.MessageSize = static_cast<std::int32_t>(message.size());
        ResetForMessage(state);
        std::string text;
        int steps = 0;
        // The limit is checked only after the loop, so a step that did not move forward would hang
        // the test rather than fail it.
        for (; !AtMessageEnd(state); ++steps) text += DecodeStep(state, 0, services);
        EXPECT_LE(steps, MostSteps) << c.Name;
        EXPECT_EQ(text, expected) << c.Name;
        EXPECT_EQ(log.Lines, std::vector<std::string>{}) << c.Name;
    }
}

// Bytes 60 and 9F decode to 80 and BF, the two ends of the range the shift moves up by 40 hex,
// hence C0 and FF. The second line shows the same bytes left alone when the shift is off, and the
// third covers BIN mode, which maps bytes to characters differently.
TEST(MessageDecoder, AppliesTheAnsiShiftToSingleByteCharacters) {
    EXPECT_EQ(Decode("00 80 60 9F FF FF 00 80", false, true).Text, Script("{STR}↵\xC0\xFF↵{/STR}"));
    EXPECT_EQ(Decode("00 80 60 9F FF FF 00 80", false, false).Text, Script("{STR}↵\x80\xBF↵{/STR}"));
    EXPECT_EQ(Decode("00 80 80 FF FF 00 80", true, true).Text, Script("{STR}↵\xC0↵{/STR}"));
}

// The message stops without an end mark, so the count is taken from a string that was not closed.
TEST(MessageDecoder, CountsJapSpacesButNotLineBreaks) {
    EXPECT_EQ(Decode("00 80 FF FE FF FD FF FE").JapCount, 2);
}

// 300 letters stand before the spacing code; 300 is 12C hex, of which the pair keeps 2C, followed
// by the operand 09.
TEST(MessageDecoder, KeepsOnlyTheLowEightBitsOfAPosition) {
    Bytes message = HexBytes("00 80");
    message.insert(message.end(), 300, 0x21);
    for (const auto byte : HexBytes("FC 09 FF FF 00 80")) message.push_back(byte);
    const std::string text = DecodeMessages({message}).Text;
    EXPECT_NE(text.find("{/SPACING:|2C09|}"), std::string::npos);
}

// The first message ends inside a JAP run. No {/JAP} may appear for it, neither at its own end nor
// in front of the second message's {STR}, whose A must decode as plain text.
TEST(MessageDecoder, DropsAJapRunLeftOpenAtTheEndOfAMessage) {
    const Decoded decoded = DecodeMessages({HexBytes("00 80 E0 7C 01"), HexBytes("00 80 21 FF FF 00 80")});
    EXPECT_EQ(decoded.Text, Script("{STR}↵{JAP}A{STR}↵A↵{/STR}"));
}

TEST(MessageDecoder, NeverReadsPastTheMessage) {
    // Every message cut short at every length decodes; missing bytes read as zero.
    const Bytes full = HexBytes("00 80 E0 7C 01 FC 03 F0 05 E5 07 FF 02 21 FF FF 00 00 80");
    // Starts at one byte and goes up to the full message, so the cuts fall inside operands,
    // two-byte marks and the end sequence. Each cut is a vector of exactly that length, with none
    // of the remaining bytes behind it.
    for (std::size_t size = 1; size <= full.size(); ++size) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_NO_THROW(DecodeMessages({cut})) << size;
    }
    // The missing operand of FF reads as 00, which is the code for {WHITE}. No end mark was read,
    // so no closing tag is written.
    EXPECT_EQ(Decode("00 80 FF").Text, "{STR}{WHITE}");
    // One byte is too short for the 00 80 start, so it is taken as an EXT word whose high byte
    // reads as zero.
    EXPECT_EQ(Decode("00").Text, Script("{STR:EXT}↵0000"));
}

}  // namespace
}  // namespace scrivolt
