#include "compiler/round_trip_check.h"
#include "compiler/round_trip_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/file_error.h"

#include "tests/support/workspace.h"

namespace {

using scrivolt::MessageFileKind;
using testing_support::Bytes;
using testing_support::HexBytes;

// Two messages of 4 bytes at words 2B and 2D, after an 80-byte filler.
Bytes TwoMessageBlock(const char* table) {
    // Resizing to a fixed 86 keeps the messages where the words point, whatever the short table
    // holds: 2B times 2 is byte 86, 2D times 2 is byte 90, and the file ends at 94.
    Bytes file = HexBytes(table);
    file.resize(86, 0x11);
    for (const auto b : HexBytes("00 80 FF FF 00 80 FF FF")) file.push_back(b);
    return file;
}

// Block 0 at 16 with one message at its byte 4, block 1 at 32 likewise.
const Bytes SmallContainer = HexBytes(
    "02000000 10000000 20000000 00000000"
    "0100 0200 AABBCCDD 0000000000000000"
    "0100 0200 EEFF");

// Ranges are half-open: byte 90 already belongs to the message that starts there, and an offset
// equal to the size is the end of the file. Whatever lies before the first message, filler or
// padding included, counts as header: in the small container the table ends at 12, yet byte 13 is
// still container header. Two inputs stop inside their own table, so the lookup must cope with a
// count of 5 and hardly any entries.
TEST(DescribeOffsetTest, NamesTheBlockAndMessageByTheFilesOwnTables) {
    const Bytes ascending = TwoMessageBlock("02 00 2B 00 2D 00");
    // Swapped entries put message 0 at byte 90 and message 1 at byte 86, so byte 88 is in message
    // 1. A lookup that took the messages to lie in table order would name the wrong one.
    const Bytes descending = TwoMessageBlock("02 00 2D 00 2B 00");
    const struct {
        // Some rows bind this reference to a temporary. That works because the rows are
        // brace-initialized aggregates, which keep the temporary alive as long as the array; with
        // a constructor in the struct the reference would dangle.
        const Bytes& File;
        MessageFileKind Kind;
        std::uint64_t Offset;
        const char* Where;
    } cases[] = {
        {ascending, MessageFileKind::MesBlock, 0, "block 0, header"},
        {ascending, MessageFileKind::MesBlock, 40, "block 0, header"},  // the filler
        {ascending, MessageFileKind::MesBlock, 86, "block 0, message 0"},
        {ascending, MessageFileKind::MesBlock, 89, "block 0, message 0"},
        {ascending, MessageFileKind::MesBlock, 90, "block 0, message 1"},
        {ascending, MessageFileKind::MesBlock, 94, "end of file"},
        {descending, MessageFileKind::MesBlock, 88, "block 0, message 1"},
        {descending, MessageFileKind::MesBlock, 91, "block 0, message 0"},
        {HexBytes("05 00 2B"), MessageFileKind::MesBlock, 2, "block 0, header"},
        {SmallContainer, MessageFileKind::BinContainer, 0, "container header"},
        {SmallContainer, MessageFileKind::BinContainer, 13, "container header"},
        {SmallContainer, MessageFileKind::BinContainer, 17, "block 0, header"},
        {SmallContainer, MessageFileKind::BinContainer, 21, "block 0, message 0"},
        {SmallContainer, MessageFileKind::BinContainer, 33, "block 1, header"},
        {SmallContainer, MessageFileKind::BinContainer, 37, "block 1, message 0"},
        {SmallContainer, MessageFileKind::BinContainer, 38, "end of file"},
        {HexBytes("05000000 10"), MessageFileKind::BinContainer, 4, "container header"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scrivolt::DescribeOffset(c.File, c.Kind, c.Offset), c.Where) << c.Offset;
    }
}

// The start of block 1 is clamped to 38, so block 0 runs from 16 to the end of the file. Its
// message starts at 16 + 4 = 20, and byte 35, in block 1 before the change, now falls into it.
TEST(DescribeOffsetTest, TableEntriesBeyondTheFileAreTheFilesSize) {
    Bytes file = SmallContainer;
    file[8] = 0xFF;  // block 1 at 0xFF, beyond the end: read as starting at 38
    EXPECT_EQ(scrivolt::DescribeOffset(file, MessageFileKind::BinContainer, 35), "block 0, message 0");
}

TEST(CompareWithOriginalTest, GivesTheFirstDifferenceAndTheSizes) {
    const Bytes original = TwoMessageBlock("02 00 2B 00 2D 00");
    Bytes changed = original;
    // The byte here is 80, the high half of the second message's first word, so writing 0 is a
    // real change. Byte 90 is already 0 and would leave the files identical.
    changed[91] = 0;
    Bytes longer = original;
    longer.push_back(0);
    // Cutting 2 of 94 bytes makes the first difference 92, or 0x5C, the first byte the compiled
    // file lacks. The original still has it in message 1, so that is the place named. The sizes
    // join the text only when they differ.
    const Bytes shorter(original.begin(), original.end() - 2);
    const struct {
        const Bytes& Compiled;
        bool Identical;
        const char* Text;
    } cases[] = {
        {original, true, "identical"},
        {changed, false, "differs at offset 0x5B (block 0, message 1)"},
        {longer, false, "differs at offset 0x5E (end of file), original 94 bytes, compiled 95 bytes"},
        {shorter, false, "differs at offset 0x5C (block 0, message 1), original 94 bytes, compiled 92 bytes"},
    };
    for (const auto& c : cases) {
        const auto verdict = scrivolt::CompareWithOriginal(original, MessageFileKind::MesBlock, c.Compiled);
        EXPECT_EQ(verdict.Identical, c.Identical) << c.Text;
        EXPECT_EQ(verdict.Text, c.Text);
    }
}

// A script that does not compile is the file's verdict, placed at its field,
// not an error that would end the check before the other files.
TEST(CompileAndCompareTest, AScriptThatDoesNotCompileIsAVerdict) {
    // A file as the compiler writes it, so that its own script gives it back.
    const Bytes original = scrivolt::RecompileInMemory(TwoMessageBlock("02 00 2B 00 2D 00"), MessageFileKind::MesBlock, false);
    const std::string script = scrivolt::DecompileInMemory(original, MessageFileKind::MesBlock, false);
    // The undamaged script must pass first, so that the failure below can come only from the field
    // changed there.
    EXPECT_TRUE(scrivolt::CompileAndCompare(original, MessageFileKind::MesBlock, script, false).Identical);

    std::string broken = script;
    // Skips the 5 characters of the tag's opening and overwrites its 4-digit count. The length
    // stays the same, so nothing after it moves.
    broken.replace(broken.find("{MES:") + 5, 4, "00G1");
    const auto verdict = scrivolt::CompileAndCompare(original, MessageFileKind::MesBlock, broken, false);
    EXPECT_FALSE(verdict.Identical);
    const std::size_t at = broken.find("00G1");
    const std::size_t line = 1 + std::count(broken.begin(), broken.begin() + at, '\n');
    // Columns also count from 1. With no line break before the field, rfind gives npos and the
    // unsigned subtraction wraps to at + 1: a field at index 5 is in column 6.
    const std::size_t column = at - broken.rfind('\n', at);
    EXPECT_EQ(verdict.Text, "its script does not compile: " + std::to_string(line) + ":" + std::to_string(column) +
                                ": '$00G1' is not a valid integer value");
}

// A block's messages compiled where they lie give the file of the script
// that frames them: in a lone block and in a container, with an EXT string
// that its marker cuts off, a large JAP run, and a field that does not
// convert, which stops both.
TEST(CompileMessagesInMemoryTest, GivesTheFileOfTheFramedScript) {
    const std::string largeRun = "{STR}\r\n{JAP}" + std::string(3 << 20, 'A') + "{/JAP:|0105|}\r\n{/STR}{@:0000}";
    const struct {
        const char* Name;
        std::string Messages;
        // The count given to the header, which need not match the messages present: one case says
        // 3 and holds 1.
        std::uint16_t Count;
    } cases[] = {
        {"one message", "{STR}{WHITE}\r\nHi\r\n{/STR}{@:0000}", 1},
        {"two, the second a marker alone", "{STR}\r\nAb\r\n{/STR:END}{@:0000}{@:0001}", 2},
        {"fewer than the header says", "{STR}\r\nA\r\n{/STR}{@:0000}", 3},
        {"an EXT string cut off by its marker", "{STR:EXT}\r\n12{@:0000}", 1},
        {"a marker that is not the decompiler's", "{STR}\r\nA\r\n{/STR}{@:zz}", 1},
        {"a large JAP run", largeRun, 1},
        {"a field that does not convert", "{STR}{POSY1:G0}\r\nA\r\n{/STR}{@:0000}", 1},
    };
    for (const auto& c : cases) {
        // Each case runs four ways. The container flag must change the frame and the call
        // together, or the two results would not be comparable.
        for (const bool container : {false, true}) {
            for (const bool ansi : {false, true}) {
                std::string framed = container ? "{BIN:0001}{MES:" : "{MES:";
                framed += (c.Count < 0x10 ? "000" : "00") + std::to_string(c.Count) + "}" + c.Messages + "{/MES:0000}";
                if (container) framed += "{/BIN}";
                const std::string trace = std::string(c.Name) + (container ? ", container" : "") + (ansi ? ", ansi" : "");
                Bytes expected;
                // The framed compile decides what is expected, so no case is marked as failing. If
                // it throws a conversion error, the bare messages must throw one too, and there
                // are no bytes to compare.
                bool converts = true;
                try {
                    expected = scrivolt::CompileInMemory(framed, ansi);
                } catch (const platform::ConversionError&) {
                    converts = false;
                }
                if (!converts) {
                    EXPECT_THROW(scrivolt::CompileMessagesInMemory(c.Messages, c.Count, container, ansi),
                                 platform::ConversionError)
                        << trace;
                    continue;
                }
                const Bytes compiled = scrivolt::CompileMessagesInMemory(c.Messages, c.Count, container, ansi);
                // A size mismatch ends the whole test here, leaving the remaining cases unrun.
                ASSERT_EQ(compiled.size(), expected.size()) << trace;
                EXPECT_TRUE(compiled == expected) << trace;
            }
        }
    }
}

// The same for a file on disk, checked with a worker's room: the verdict
// names the field, and the room serves the next file as if nothing had
// happened.
TEST(CompileAndCompareFileTest, AScriptThatDoesNotCompileIsAVerdictAndTheRoomServesOn) {
    const testing_support::Workspace ws;
    const Bytes original = scrivolt::RecompileInMemory(TwoMessageBlock("02 00 2B 00 2D 00"), MessageFileKind::MesBlock, false);
    ws.WriteFile("src/a.mes", original);
    const std::string script = scrivolt::DecompileInMemory(original, MessageFileKind::MesBlock, false);
    std::string broken = script;
    broken.replace(broken.find("{MES:") + 5, 4, "00G1");
    const std::size_t at = broken.find("00G1");
    const std::size_t line = 1 + std::count(broken.begin(), broken.begin() + at, '\n');
    const std::size_t column = at - broken.rfind('\n', at);

    scrivolt::RoundTripRoom room;
    // The script goes in through the room, not as an argument; the file on disk stays intact and
    // serves as the original.
    room.Script = broken;
    const auto verdict = scrivolt::CompileAndCompareFile(ws.Path("src/a.mes"), MessageFileKind::MesBlock, false, room);
    EXPECT_FALSE(verdict.Identical);
    EXPECT_EQ(verdict.Text, "its script does not compile: " + std::to_string(line) + ":" + std::to_string(column) +
                                ": '$00G1' is not a valid integer value");
    // A failed compile must leave the script as it was, since the reported line and column refer
    // to it.
    EXPECT_EQ(room.Script, broken);
    // The room still holds the broken script at this point. An identical verdict shows that this
    // check works from the file's own script and that nothing of the stopped compile carries over.
    const auto next = scrivolt::CheckMessageFile(ws.Path("src/a.mes"), MessageFileKind::MesBlock, false, room);
    EXPECT_TRUE(next.Identical) << next.Text;
}

}  // namespace
