#include "compiler/script_compiler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/round_trip_check.h"
#include "format/message_format.h"
#include "format/hex_notation.h"
#include "tests/compiler/encoder_harness.h"

namespace {

using compiler_tests::CompileWhole;
using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::ToHex;

class ScriptCompilerTest : public ::testing::Test {
protected:
    

    static Bytes Filler() { return Bytes(scrivolt::format::FillerBlock.begin(), scrivolt::format::FillerBlock.end()); }
    static std::uint16_t Word(const Bytes& bytes, std::size_t at) {
        return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    }
    static std::uint32_t DoubleWord(const Bytes& bytes, std::size_t at) {
        return static_cast<std::uint32_t>(Word(bytes, at) | Word(bytes, at + 2) << 16);
    }
};

// A block's offset in the container's table is 32 bits: the block after one
// that ends past 4 GiB has none, and the compile reports the container as too
// large instead of writing an offset that wraps into the file's start.
TEST(ContainerTable, BlockOffsetsPast4GiBHaveNoPlaceInTheTable) {
    const struct {
        std::uint64_t End;
        std::optional<std::uint32_t> Next;
    } cases[] = {
        {0, 0u},
        {17, 32u},
        {0x1000, 0x1000u},
        {0xFFFFFFF0u, 0xFFFFFFF0u},
        {0xFFFFFFF1u, std::nullopt},  // rounds up to 4 GiB itself
        {0x100000000u, std::nullopt},
        {0x10000241Eu, std::nullopt},  // wrapped, it would read 0x2420: inside the header
    };
    for (const auto& c : cases) EXPECT_EQ(scrivolt::NextBlockOffset(c.End), c.Next) << c.End;
}

TEST_F(ScriptCompilerTest, WorkedExampleGivesTheGamesBytes) {
    const auto result = CompileWhole("{MES:0001}{STR}{WHITE}\r\nHello\r\nWorld\r\n{/STR}{@:0000}{/MES:0001}");
    // One message, starting at word 42: 2 bytes of count, 2 of table and 80 of filler make 84
    // bytes. Offsets count words, not bytes.
    Bytes expected = HexBytes("01 00 2A 00");
    const Bytes filler = Filler();
    expected.insert(expected.end(), filler.begin(), filler.end());
    // Outside a container a letter is stored as its code less 20 hex: H, 48, becomes 28. FF FD is
    // the line break, FF FF ends the string and 00 80 closes the message. The string ends on an
    // even byte here, so no 00 is put before the closing 00 80.
    const Bytes messages = HexBytes("00 80 FF 00 28 45 4C 4C 4F FF FD 37 4F 52 4C 44 FF FF 00 80");
    expected.insert(expected.end(), messages.begin(), messages.end());
    EXPECT_EQ(ToHex(result.Bytes), ToHex(expected));
    EXPECT_EQ(result.Log, std::vector<std::string>{"Размер (ориг/всего): 1/1"});
}

TEST_F(ScriptCompilerTest, BlocksWithoutMessagesAndScriptsWithoutTags) {
    const struct {
        const char* Script;
        const char* Bytes;
        std::vector<std::string> Log;
    } cases[] = {
        {"{MES:0000}{/MES:0000}", "00 00", {"Размер (ориг/всего): 0/0"}},
        {"no tag at all", "", {}},
        {"", "", {}},
        // Not a container: the whole script is one block, its first tag included.
        {"{STR}{MES:0000}{/MES:0000}", "", {}},
        {"{BIN:0000}{/BIN}", "00 00 00 00", {}},
    };
    // The expected text goes through HexBytes and ToHex too, so its spacing cannot matter and a
    // failure shows both sides in the same form.
    for (const auto& c : cases) {
        const auto result = CompileWhole(c.Script);
        EXPECT_EQ(ToHex(result.Bytes), ToHex(HexBytes(c.Bytes))) << c.Script;
        EXPECT_EQ(result.Log, c.Log) << c.Script;
    }
}

TEST_F(ScriptCompilerTest, ReportsCountMismatchesAndKeepsTheTableSize) {
    // Five messages announced, three present, and an end tag that claims three counted tags where
    // only {RED} counts: {STR}, {/STR} and {@:} do not.
    const auto result = CompileWhole(
        "{MES:0005}{STR}{RED}\r\nA\r\n{/STR}{@:0000}{STR}\r\nB\r\n{/STR}{@:0001}{STR}\r\nC\r\n{/STR}{@:0002}{/MES:0003}");
    ASSERT_GE(result.Bytes.size(), 92u);
    EXPECT_EQ(Word(result.Bytes, 0), 5);
    EXPECT_EQ(Word(result.Bytes, 2), 46);  // (2 + 10 + 80) / 2
    EXPECT_EQ(Word(result.Bytes, 4), 46 + 5);  // 00 80 FF 02 21 FF FF 00 00 80
    // The second message takes 8 bytes, or 4 words: 00 80 22 FF FF 00 00 80. The odd string length
    // brings in the padding 00.
    EXPECT_EQ(Word(result.Bytes, 6), 46 + 9);
    // Entries announced but never filled stay zero; the table keeps room for all five, so the
    // first message still starts at word 46.
    EXPECT_EQ(Word(result.Bytes, 8), 0);
    EXPECT_EQ(Word(result.Bytes, 10), 0);
    const std::vector<std::string> expected = {
        "Не то кол-во сообщений! БАГИ!!!",
        "CRC не совпадает! Не хватает тэгов!!! 3/1",
        "Размер (ориг/всего): 5/3",
    };
    EXPECT_EQ(result.Log, expected);
}

TEST_F(ScriptCompilerTest, TagCountChecks) {
    const struct {
        const char* Script;
        std::vector<std::string> Log;
    } cases[] = {
        {"{MES:0001}{RED}{@:0000}", {"CRC не совпадает! Лишка тэгов!!! Вот! 0/1", "Размер (ориг/всего): 1/1"}},
        {"{MES:0001}{RED}{@:0000}{/MES:0001}", {"Размер (ориг/всего): 1/1"}},
        {"{MES:0001}{RED}{@:0000}{/MES:10001}", {"CRC не совпадает! Не хватает тэгов!!! 4096/1", "Размер (ориг/всего): 1/1"}},
    };
    // The log shows announced/counted tags. With no end tag the announced number is 0. In the last
    // script only the first four digits after "/MES:" are read, so 10001 becomes 1000 hex, 4096.
    for (const auto& c : cases) EXPECT_EQ(CompileWhole(c.Script).Log, c.Log) << c.Script;
}

TEST_F(ScriptCompilerTest, MessagesBeyondTheCountAreWrittenButNeverOutsideTheTable) {
    const auto result = CompileWhole("{MES:0001}{STR}\r\nA\r\n{/STR}{@:0000}{STR}\r\nB\r\n{/STR}{@:0001}{/MES:0000}");
    EXPECT_EQ(Word(result.Bytes, 0), 1);
    EXPECT_EQ(Word(result.Bytes, 2), 42);
    // The filler follows the one entry unharmed, and both messages follow it.
    const auto& filler = scrivolt::format::FillerBlock;
    EXPECT_TRUE(std::equal(filler.begin(), filler.end(), result.Bytes.begin() + 4));
    EXPECT_EQ(ToHex(Bytes(result.Bytes.begin() + 84, result.Bytes.end())),
              ToHex(HexBytes("00 80 21 FF FF 00 00 80 00 80 22 FF FF 00 00 80")));
    EXPECT_EQ(result.Log.front(), "Не то кол-во сообщений! БАГИ!!!");
}

TEST_F(ScriptCompilerTest, ReportsAMessageThatStartsTooFarForTheTable) {
    // Messages start at 122 + 8006 * i bytes: message 17 is the first beyond 65535 words.
    std::string message = "{STR}\r\n" + std::string(8000, 'a') + "\r\n{/STR}{@:0000}";
    // 14 is hexadecimal: 20 messages, so the header is 2 + 40 + 80 = 122 bytes. Each message adds
    // 8000 letters and 6 bytes of marks. Message 16 starts at byte 128,218, word 64,109, and still
    // fits; message 17 starts at byte 136,224, word 68,112.
    std::string script = "{MES:0014}";
    for (int i = 0; i < 20; ++i) script += message;
    script += "{/MES:0000}";
    const auto result = CompileWhole(script);
    const std::vector<std::string> expected = {
        "17: Сообщение начинается дальше 65535 слов от начала блока! Блок слишком большой!!!",
        "Блок 1, сообщение 16: не влезает в таблицу смещений, назад не прочтётся! Блок слишком большой!!!",
        "Размер (ориг/всего): 20/20",
    };
    // Messages 18 and 19 start too far as well, but only the first such message is reported.
    // Message 16 is named in the second line because its end is the start of message 17, which the
    // table cannot hold.
    EXPECT_EQ(result.Log, expected);
    EXPECT_TRUE(result.TooLarge);
}

// Whether the decoder reads a block's messages back decides: a message ending
// past 65535 words reads back only as the file's last, and then only when it
// is at most 65535 bytes long (the decoder reads a message whose end lies
// before its start as that many bytes).
TEST_F(ScriptCompilerTest, ReportsEveryBlockWhoseMessagesWouldNotReadBack) {
    const auto message = [](std::size_t characters, int index) {
        return "{STR}\r\n" + std::string(characters, 'a') + "\r\n{/STR}{@:" +
               scrivolt::format::Hex4(static_cast<std::uint32_t>(index)) + "}";
    };
    // The header takes 86 bytes and a message its characters plus 6, so in startsFar the second
    // message begins at byte 140,092, word 70,046.
    const auto block = [&](std::size_t first, std::size_t second) {
        return "{MES:0002}" + message(first, 0) + message(second, 1) + "{/MES:0000}";
    };
    const std::string fits = block(70000, 62000);       // the last message ends past 65535 words, 62,008 bytes long
    const std::string tooLong = block(70000, 66000);    // ... 66,008 bytes long
    const std::string startsFar = block(140000, 10);    // the second message starts past 65535 words
    const std::string small = block(10, 10);
    // 86 + 70,006 + 60,978 = 131,070 bytes, exactly 65,535 words. As the first block of two it
    // starts at 16 and ends at 131,086; the next block goes to 131,088, and these 2 bytes of
    // padding push the message's end to word 65,536.
    const std::string edge = block(70000, 60972);      // ends at byte 131,070: the table's reach, unless padded
    const struct {
        const char* Name;
        std::string Script;
        const char* Report;  // nullptr: none
    } cases[] = {
        {"last message of a MES file", fits, nullptr},
        {"last message too long", tooLong, "Блок 1, сообщение 1:"},
        {"one message of 140,000 characters", "{MES:0001}" + message(140000, 0) + "{/MES:0000}", "Блок 1, сообщение 0:"},
        {"message starting too far", startsFar, "Блок 1, сообщение 0:"},
        {"last block of a container", "{BIN:0002}" + small + fits + "{/BIN}", nullptr},
        {"block followed by another", "{BIN:0002}" + fits + small + "{/BIN}", "Блок 1, сообщение 1:"},
        {"second of three blocks", "{BIN:0003}" + small + tooLong + small + "{/BIN}", "Блок 2, сообщение 1:"},
        {"block ending at the table's reach", "{BIN:0002}" + small + edge + "{/BIN}", nullptr},
        {"... padded past it by the next block's start", "{BIN:0002}" + edge + small + "{/BIN}", "Блок 1, сообщение 1:"},
    };
    for (const auto& c : cases) {
        const auto result = CompileWhole(c.Script);
        // The trailing space matters little, the start of the line a lot: "17: ..." and "Закончен
        // блок: 1" are other kinds of lines and must not be taken for this report.
        const auto reported = std::find_if(result.Log.begin(), result.Log.end(),
                                           [](const std::string& line) { return line.starts_with("Блок "); });
        EXPECT_EQ(result.TooLarge, c.Report != nullptr) << c.Name;
        // Exactly what is not reported reads back: its script compiles to the same file.
        const auto kind = c.Script.starts_with("{BIN") ? scrivolt::MessageFileKind::BinContainer
                                                      : scrivolt::MessageFileKind::MesBlock;
        EXPECT_EQ(scrivolt::CompareWithOriginal(result.Bytes, kind, scrivolt::RecompileInMemory(result.Bytes, kind, false))
                      .Identical,
                  c.Report == nullptr)
            << c.Name;
        if (c.Report == nullptr) {
            EXPECT_EQ(reported, result.Log.end()) << c.Name;
        } else {
            // Has to stop the test here, as the next check dereferences the iterator.
            ASSERT_NE(reported, result.Log.end()) << c.Name;
            EXPECT_TRUE(reported->starts_with(c.Report)) << c.Name << ": " << *reported;
            EXPECT_EQ(std::count_if(result.Log.begin(), result.Log.end(),
                                    [](const std::string& line) { return line.starts_with("Блок "); }),
                      1)
                << c.Name;
        }
    }
}

TEST_F(ScriptCompilerTest, ContainerPlacesBlocksOnSixteenByteBoundaries) {
    // The first block follows the count and the table, 4 + 4 * blocks bytes, rounded up to 16:
    // three blocks give exactly 16, four give 20 and so 32.
    for (const auto& [blocks, firstBlock] : {std::pair{1, 16}, {3, 16}, {4, 32}, {7, 32}, {8, 48}, {11, 48}}) {
        std::string script = "{BIN:" + scrivolt::format::Hex4(static_cast<std::uint32_t>(blocks)) + "}";
        for (int k = 0; k < blocks; ++k) script += "{MES:0000}{/MES:0000}";
        script += "{/BIN}";
        const auto result = CompileWhole(script);
        ASSERT_EQ(DoubleWord(result.Bytes, 0), static_cast<std::uint32_t>(blocks));
        for (int k = 0; k < blocks; ++k) {
            // Each empty block ends at its start + 82 for the placing of the next.
            EXPECT_EQ(DoubleWord(result.Bytes, 4 + 4 * k), static_cast<std::uint32_t>(firstBlock + 96 * k))
                << blocks << " blocks, block " << k;
        }
        // The last block adds only its two count bytes: the 80 bytes reckoned for its filler
        // affect where a following block goes, but are not written at the file's end.
        EXPECT_EQ(result.Bytes.size(), static_cast<std::size_t>(firstBlock + 96 * (blocks - 1) + 2));
    }
}

TEST_F(ScriptCompilerTest, ContainerWithTwoBlocksInBinMode) {
    // In a container letters are stored as 100 hex less their code: A, 41, becomes BF and B, 42,
    // becomes BE. {OPT} gives FF F4 and is the one counted tag of the first block.
    const auto result = CompileWhole(
        "{BIN:0002}{MES:0001}{STR}{OPT}\r\nA\r\n{/STR}{@:0000}{/MES:0001}"
        "{MES:0001}{STR}\r\nB\r\n{/STR}{@:0000}{/MES:0000}{/BIN}");
    const std::vector<std::string> log = {
        "Размер (ориг/всего): 1/1", "Закончен блок: 1", "Размер (ориг/всего): 1/1", "Закончен блок: 2"};
    EXPECT_EQ(result.Log, log);
    // Block 0 at 16: 2 + 2 + 80 header bytes, then 10 bytes of message: ends at 110, so block 1 at 112.
    EXPECT_EQ(ToHex(Bytes(result.Bytes.begin(), result.Bytes.begin() + 12)), ToHex(HexBytes("02000000 10000000 70000000")));
    EXPECT_EQ(ToHex(Bytes(result.Bytes.begin() + 100, result.Bytes.begin() + 110)),
              ToHex(HexBytes("00 80 FF F4 BF FF FF 00 00 80")));
    // Zero padding between the end of block 0 and the boundary at 112.
    EXPECT_EQ(ToHex(Bytes(result.Bytes.begin() + 110, result.Bytes.begin() + 112)), "00 00");
    // Block 1 starts at 112 and its message 84 bytes later, at 196, with no padding after the last
    // block.
    EXPECT_EQ(ToHex(Bytes(result.Bytes.begin() + 196, result.Bytes.end())), ToHex(HexBytes("00 80 BE FF FF 00 00 80")));
}

TEST_F(ScriptCompilerTest, ContainerCountMismatches) {
    const struct {
        const char* Script;
        const char* Header;
        std::vector<std::string> Log;
    } cases[] = {
        // One block more than announced: compiled, but no entry outside the table.
        {"{BIN:0001}{MES:0000}{/MES:0000}{MES:0000}{/MES:0000}{/BIN}", "01000000 10000000",
         {"Размер (ориг/всего): 0/0", "Размер (ориг/всего): 0/0", "Не то кол-во MES блоков! БАГИ!!!"}},
        // A block whose "{/MES:" is missing is not counted when "{/BIN}" ends it; the
        // call that met "{/BIN}" counts as a message.
        {"{BIN:0002}{MES:0000}{/MES:0000}{MES:0000}{/BIN}", "02000000 10000000 70000000",
         {"Размер (ориг/всего): 0/0", "Закончен блок: 1", "Не то кол-во сообщений! БАГИ!!!", "Размер (ориг/всего): 0/1",
          "Не то кол-во MES блоков! БАГИ!!!"}},
        // A missing block header: nothing written, the next block starts at the same offset.
        {"{BIN:0002}{STR}{MES:0000}{/MES:0000}{/BIN}", "02000000 10000000 10000000",
         {"Закончен блок: 1", "Размер (ориг/всего): 0/0", "Закончен блок: 2"}},
    };
    for (const auto& c : cases) {
        const auto result = CompileWhole(c.Script);
        const Bytes header = HexBytes(c.Header);
        // Guards the range taken below, which would otherwise run past a file shorter than the
        // expected header.
        ASSERT_GE(result.Bytes.size(), header.size()) << c.Script;
        EXPECT_EQ(ToHex(Bytes(result.Bytes.begin(), result.Bytes.begin() + static_cast<std::ptrdiff_t>(header.size()))),
                  ToHex(header))
            << c.Script;
        EXPECT_EQ(result.Log, c.Log) << c.Script;
    }
}

}  // namespace
