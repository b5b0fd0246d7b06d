#include <gtest/gtest.h>

#include "decompiler/file_decompiler.h"
#include "decompiler/message_decoder.h"
#include "format/hex_notation.h"
#include "platform/byte_source.h"
#include "tests/decompiler/decoder_test_support.h"
#include "tests/support/workspace.h"

namespace scrivolt {
namespace {

using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::LogLines;
using testing_support::Script;

struct Result {
    std::string Text;
    std::vector<std::string> Log;
};

Result DecompileMes(const Bytes& file) {
    LogLines log;
    platform::MemorySource input(file);
    platform::StringSink script;
    DecompileMesFile(input, script, {log, false});
    return {script.Text(), log.Lines};
}

Result DecompileBin(const Bytes& file) {
    LogLines log;
    platform::MemorySource input(file);
    platform::StringSink script;
    DecompileBinFile(input, script, {log, false});
    return {script.Text(), log.Lines};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A MES block header: count and word offsets, then the 80 filler bytes.
Bytes MesHeader(std::initializer_list<std::uint16_t> offsets) {
    Bytes out{static_cast<std::uint8_t>(offsets.size()), static_cast<std::uint8_t>(offsets.size() >> 8)};
    for (const auto offset : offsets) {
        out.push_back(static_cast<std::uint8_t>(offset));
        out.push_back(static_cast<std::uint8_t>(offset >> 8));
    }
    out.insert(out.end(), 80, 0xA5);
    return out;
}

TEST(MesBlock, DecompilesTheWorkedExample) {
    const Bytes file = Concat({MesHeader({0x2A}),
                               HexBytes("00 80 FF 00 28 45 4C 4C 4F FF FD 37 4F 52 4C 44 FF FF 00 80")});
    ASSERT_EQ(file.size(), 104u);
    const Result result = DecompileMes(file);
    EXPECT_EQ(result.Text, Script("{MES:0001}{STR}{WHITE}↵Hello↵World↵{/STR}{@:0000}{/MES:0001}"));
    EXPECT_EQ(result.Log, std::vector<std::string>{"Размер: 1"});
}

TEST(MesBlock, ReadsUnreadableOrEmptyHeadersAsAnEmptyBlock) {
    for (const char* hex : {"", "02", "02 00 2A"}) {
        const Result result = DecompileMes(HexBytes(hex));
        EXPECT_EQ(result.Text, "{MES:0000}{/MES:0000}") << hex;
        EXPECT_EQ(result.Log, std::vector<std::string>{"Размер: 0"}) << hex;
    }
}

TEST(MesBlock, SlicesMessagesByTheOffsetTable) {
    // Message 0 is empty (equal offsets); message 1 runs to the end of the block.
    const Bytes file = Concat({MesHeader({0x2B, 0x2B}), HexBytes("00 80 21 FF FF 00 00 80")});
    EXPECT_EQ(DecompileMes(file).Text, Script("{MES:0002}{@:0000}{STR}↵A↵{/STR}{@:0001}{/MES:0000}"));
}

TEST(MesBlock, ReadsAMessageWithADescendingOffsetAs65535Bytes) {
    // Message 0 ends before it starts: it is read as far as the file goes.
    const Bytes file = Concat({MesHeader({0x2C, 0x2B}), HexBytes("00 80 00 80 21 FF FF 00 00 80")});
    EXPECT_EQ(DecompileMes(file).Text,
              Script("{MES:0002}{STR}↵A↵{/STR}{@:0000}{STR}{STR}↵A↵{/STR}{@:0001}{/MES:0000}"));
}

TEST(MesBlock, KeepsTheLowSixteenBitsOfAHugeBlocksEnd) {
    // 131072 bytes: the end in words is 65536, kept as 0, so the last message's
    // size comes out negative and it is read as 65535 bytes.
    Bytes file = Concat({MesHeader({0x2A}), HexBytes("00 80 21 FF FF 00 00 80")});
    file.resize(131072, 0);
    EXPECT_EQ(DecompileMes(file).Text, Script("{MES:0001}{STR}↵A↵{/STR}{@:0000}{/MES:0000}"));
}

TEST(MesBlock, WritesTagCountsAboveFFFFWithMoreDigits) {
    // Three messages with descending offsets each read up to 65535 bytes of the
    // same run of FF 00 codes, which adds up to more than 65535 counted tags.
    Bytes file = Concat({HexBytes("03 00 2A 00 29 00 28 00"), Bytes(72, 0), HexBytes("00 80 00 80 00 80")});
    for (int i = 0; i < 40000; ++i) file.insert(file.end(), {0xFF, 0x00});
    const std::string text = DecompileMes(file).Text;
    std::size_t whites = 0;
    for (std::size_t at = text.find("{WHITE}"); at != std::string::npos; at = text.find("{WHITE}", at + 1)) ++whites;
    ASSERT_GT(whites, 0xFFFFu);
    char expected[32];
    std::snprintf(expected, sizeof expected, "{/MES:%zX}", whites);
    EXPECT_TRUE(text.ends_with(expected)) << text.substr(text.size() - 20);
}

// A source that counts the bytes it hands out.
class CountingSource final : public platform::ByteSource {
public:
    explicit CountingSource(const Bytes& bytes) : source_(bytes) {}
    std::uint64_t Size() const override { return source_.Size(); }
    void Seek(std::uint64_t position) override { source_.Seek(position); }
    std::size_t ReadSome(void* destination, std::size_t count) override {
        const std::size_t got = source_.ReadSome(destination, count);
        Read += got;
        return got;
    }
    std::uint64_t Read = 0;

private:
    platform::MemorySource source_;
};

// As a damaged table makes them: 200 messages whose offsets descend word by
// word, so that each is read as 65535 bytes, that is to the file's end, from
// its own place in a stretch of strings, EXT strings and bytes between them.
// The block's bytes are read once, and each message gives the text it would
// give alone.
TEST(MesBlock, OverlappingMessagesAreReadOnceAndDecodeAsEachAlone) {
    constexpr std::uint16_t Count = 200;
    constexpr std::uint16_t FirstWord = (2 + 2 * Count + 80) / 2;
    std::vector<std::uint16_t> offsets;
    for (std::uint16_t i = 0; i < Count; ++i) offsets.push_back(static_cast<std::uint16_t>(FirstWord + Count - 1 - i));
    Bytes file{static_cast<std::uint8_t>(Count), static_cast<std::uint8_t>(Count >> 8)};
    for (const auto offset : offsets) file.insert(file.end(), {static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8)});
    file.insert(file.end(), 80, 0xA5);
    const Bytes pieces[] = {
        HexBytes("00 80 21 FF FF 00 80"), Bytes(9, 0x00), HexBytes("34 12 FF FF 00 10 78 56 FF FF 00 80"),
        HexBytes("AB FF FF CD 11 80"), HexBytes("00 80 E0 7C 01 FC 03 FF 02 22 FF FF 00 90"),
        HexBytes("FF FF 00 80 12"), HexBytes("80 00 11 FF 00")};
    for (int round = 0; round < 30; ++round)
        for (std::size_t k = 0; k < std::size(pieces); ++k) {
            const Bytes& piece = pieces[(k + static_cast<std::size_t>(round)) % std::size(pieces)];
            file.insert(file.end(), piece.begin(), piece.end());
        }

    // Each message alone, from a copy of its own bytes, with one state for the block.
    LogLines alone;
    const DecompileServices services{alone, false};
    DecoderState state;
    std::string expected = "{MES:" + format::Hex4(Count) + "}";
    for (std::uint16_t i = 0; i < Count; ++i) {
        const std::size_t start = std::size_t{offsets[i]} * 2;
        const std::size_t end = i + 1 < Count ? std::min(start + 0xFFFF, file.size()) : file.size() / 2 * 2;
        state.MessageBytes.assign(file.begin() + static_cast<std::ptrdiff_t>(start),
                                  file.begin() + static_cast<std::ptrdiff_t>(end));
        state.MessageSize = static_cast<std::int32_t>(state.MessageBytes.size());
        ResetForMessage(state);
        while (!AtMessageEnd(state)) expected += DecodeStep(state, i, services);
        expected += "{@:" + format::Hex4(i) + "}";
    }
    expected += "{/MES:" + format::Hex4(state.TagCount) + "}";
    alone.Lines.push_back("Размер: " + std::to_string(Count));

    LogLines log;
    CountingSource input(file);
    platform::StringSink script;
    DecompileMesFile(input, script, {log, false});
    EXPECT_EQ(script.Text(), expected);
    EXPECT_EQ(log.Lines, alone.Lines);
    EXPECT_LE(input.Read, 2 * file.size());
}

TEST(BinContainer, DecompilesEveryBlockAndLogsBlockNumbers) {
    const Bytes block = Concat({MesHeader({0x2A}), HexBytes("00 80 BF FF FF 00 00 80")});  // 92 bytes
    Bytes file = HexBytes("03 00 00 00 10 00 00 00 70 00 00 00 D0 00 00 00");
    file.resize(16, 0);
    file = Concat({file, block, Bytes(4, 0), block, Bytes(4, 0), block});
    const Result result = DecompileBin(file);
    const std::string blockText = Script("{MES:0001}{STR}↵A↵{/STR}{@:0000}{/MES:0000}");
    EXPECT_EQ(result.Text, "{BIN:0003}" + blockText + blockText + blockText + "{/BIN}");
    EXPECT_EQ(result.Log, (std::vector<std::string>{"Блок: 1", "Размер: 1", "Блок: 2", "Размер: 1", "Блок: 3",
                                                    "Размер: 1"}));
}

TEST(BinContainer, OneBlockLogsNoBlockNumber) {
    Bytes file = HexBytes("01 00 00 00 10 00 00 00");
    file.resize(16, 0);
    file = Concat({file, MesHeader({0x2A}), HexBytes("00 80 BF FF FF 00 00 80")});
    const Result result = DecompileBin(file);
    EXPECT_EQ(result.Text, Script("{BIN:0001}{MES:0001}{STR}↵A↵{/STR}{@:0000}{/MES:0000}{/BIN}"));
    EXPECT_EQ(result.Log, std::vector<std::string>{"Размер: 1"});
}

TEST(BinContainer, HandlesDamagedHeaders) {
    struct Case {
        const char* Name;
        Bytes File;
        std::string Expected;
    };
    const Case cases[] = {
        {"shorter than the count", HexBytes("01 00"), "{BIN:0001}{MES:0000}{/MES:0000}{/BIN}"},
        {"table runs past the end", HexBytes("05 00 00 00 10 00 00 00"), "{BIN:0001}{MES:0000}{/MES:0000}{/BIN}"},
        {"huge count", HexBytes("FF FF FF FF 10 00 00 00"), "{BIN:0001}{MES:0000}{/MES:0000}{/BIN}"},
        {"count 0", HexBytes("00 00 00 00"), "{BIN:0000}{/BIN}"},
        {"offset beyond the end is clamped", HexBytes("01 00 00 00 00 01 00 00"),
         "{BIN:0001}{MES:0000}{/MES:0000}{/BIN}"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecompileBin(c.File).Text, c.Expected) << c.Name;
}

TEST(BinContainer, ReadsAnUnreadableHeaderAsTheBlockAtByte16) {
    // The count says 256 blocks, more than the file holds; the block at 16 is
    // read with an end of one word, so its last message runs to the end of the file.
    Bytes file = HexBytes("00 01 00 00");
    file.resize(16, 0);
    file = Concat({file, MesHeader({0x2A}), HexBytes("00 80 BF FF FF 00 00 80")});
    EXPECT_EQ(DecompileBin(file).Text, Script("{BIN:0001}{MES:0001}{STR}↵A↵{/STR}{@:0000}{/MES:0000}{/BIN}"));
}

}  // namespace
}  // namespace scrivolt
