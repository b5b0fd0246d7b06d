#pragma once
// Byte codes and layout constants of MES blocks and BIN containers.
#include <array>
#include <cstddef>
#include <cstdint>

namespace scrivolt::format {

// String framing.
inline constexpr std::uint8_t StringStartLow = 0x00;   // 00 80 opens a string
inline constexpr std::uint8_t StringStartHigh = 0x80;
inline constexpr std::uint8_t EndMarkByte = 0xFF;      // FF FF closes a body
inline constexpr std::uint8_t PadByte = 0x00;

// End codes: the high byte of the end word 00 cc.
inline constexpr std::uint8_t EndCodeString = 0x80;   // {/STR}
inline constexpr std::uint8_t EndCodeEnd = 0x90;      // {/STR:END}
inline constexpr std::uint8_t EndCodeNext = 0x10;     // {/STR:NEXT}

// Prefix bytes of a body.
inline constexpr std::uint8_t PrefixExtended = 0xE0;  // E0 lo hi
inline constexpr std::uint8_t PrefixIcon = 0xF0;      // F0 nn
inline constexpr std::uint8_t PrefixPosY1 = 0xF8;     // F8 nn
inline constexpr std::uint8_t PrefixPosY2 = 0xF9;     // F9 nn
inline constexpr std::uint8_t PrefixSpacing = 0xFC;   // FC nn
inline constexpr std::uint8_t PrefixLnx1 = 0xFD;      // FD nn
inline constexpr std::uint8_t PrefixLnx2 = 0xFE;      // FE nn
inline constexpr std::uint8_t PrefixControl = 0xFF;   // FF xx
inline constexpr std::uint8_t LastSingleByte = 0xDF;  // 00 to DF are characters

// Second bytes of control codes FF xx.
inline constexpr std::uint8_t ControlWhite = 0x00;
inline constexpr std::uint8_t ControlBlue = 0x01;
inline constexpr std::uint8_t ControlRed = 0x02;
inline constexpr std::uint8_t ControlGreen = 0x03;
inline constexpr std::uint8_t ControlYellow = 0x04;
inline constexpr std::uint8_t ControlGray = 0x09;
inline constexpr std::uint8_t ControlBrown = 0x0A;
inline constexpr std::uint8_t ControlVarFirst = 0xE0;
inline constexpr std::uint8_t ControlVarLast = 0xE3;
inline constexpr std::uint8_t ControlAlignVerticalBin = 0xF0;
inline constexpr std::uint8_t ControlOptionEnd = 0xF3;
inline constexpr std::uint8_t ControlOptionBin = 0xF4;
inline constexpr std::uint8_t ControlYesNo = 0xF6;
inline constexpr std::uint8_t ControlNumber = 0xF7;
inline constexpr std::uint8_t ControlDefaultOrOption = 0xF9;  // {DEF} in BIN mode, {OPT} in MES mode
inline constexpr std::uint8_t ControlAlignVerticalMes = 0xFA;
inline constexpr std::uint8_t ControlAlignHorizontal = 0xFB;
inline constexpr std::uint8_t ControlLineFeed = 0xFD;   // a CR is FF, an LF is FD
inline constexpr std::uint8_t ControlJapSpace = 0xFE;
inline constexpr std::uint8_t ControlEndMark = 0xFF;

// Block layout.
//
// A MES block: a 16-bit message count, then a table of 16-bit offsets, one a
// message, counted in words from the block's start; the FillerBlock when there
// is a message; then the messages. A BIN container: a 32-bit block count, then
// a table of 32-bit offsets, one a block, counted in bytes from the file's
// start; then the blocks, each at a 16-byte boundary. Numbers low byte first.
inline constexpr std::uint32_t FillerBlockSize = 80;
inline constexpr std::uint32_t BlockAlignment = 16;
inline constexpr std::uint32_t MesCountSize = 2;
inline constexpr std::uint32_t MesOffsetSize = 2;
inline constexpr std::uint32_t MesOffsetUnit = 2;          // bytes in a word of a MES offset
inline constexpr std::uint64_t LargestMesOffset = 0xFFFF;  // in words, what a table entry holds
inline constexpr std::uint32_t BinCountSize = 4;
inline constexpr std::uint32_t BinOffsetSize = 4;
inline constexpr std::uint64_t LargestBinOffset = 0xFFFFFFFF;

// A message whose end lies before its start is read this many bytes long.
inline constexpr std::uint32_t DisorderedMessageSize = 0xFFFF;

// Where the table entry of message `index` lies in its block.
constexpr std::uint64_t MesOffsetEntry(std::uint64_t index) { return MesCountSize + MesOffsetSize * index; }

// Where the table of a block with `messageCount` messages ends.
constexpr std::uint64_t MesTableEnd(std::uint64_t messageCount) { return MesOffsetEntry(messageCount); }

// Offset of the first message of a block with `messageCount` messages.
constexpr std::uint32_t MessageAreaOffset(std::uint32_t messageCount) {
    return MesCountSize + MesOffsetSize * messageCount + FillerBlockSize;
}

// Where the table entry of block `index` lies in its container.
constexpr std::uint64_t BinOffsetEntry(std::uint64_t index) { return BinCountSize + BinOffsetSize * index; }

// Where the table of a container with `blockCount` blocks ends.
constexpr std::uint64_t BinTableEnd(std::uint64_t blockCount) { return BinOffsetEntry(blockCount); }

// A multiple of 16 stays; anything else goes up to the next one.
constexpr std::uint64_t RoundUpTo16(std::uint64_t value) {
    return (value + BlockAlignment - 1) / BlockAlignment * BlockAlignment;
}

// Where the first block of a container with `blockCount` blocks starts.
constexpr std::uint64_t FirstBlockOffset(std::uint64_t blockCount) { return RoundUpTo16(BinTableEnd(blockCount)); }

namespace filler_detail {

// Each byte as its bitwise complement, so that the plain text is not what the
// source shows; the table below is made from it as the program is built.
inline constexpr std::array<std::uint8_t, FillerBlockSize> Complemented = {
    0xAC, 0x9C, 0x8D, 0x96, 0x89, 0x90, 0x93, 0x8B, 0xDF, 0x92,
    0x9A, 0x8C, 0x8C, 0x9E, 0x98, 0x9A, 0xDF, 0x9D, 0x93, 0x90,
    0x9C, 0x94, 0xDF, 0xD2, 0xDF, 0x8B, 0x9A, 0x87, 0x8B, 0xDF,
    0x9C, 0x90, 0x92, 0x8F, 0x96, 0x93, 0x9A, 0x9B, 0xDF, 0x9D,
    0x86, 0xDF, 0xAC, 0x9C, 0x8D, 0x96, 0x89, 0x90, 0x93, 0x8B,
    0xDF, 0xA9, 0xCE, 0xD1, 0xCF, 0xCF, 0xDF, 0x99, 0x90, 0x8D,
    0xDF, 0x8B, 0x8D, 0x9E, 0x91, 0x8C, 0x93, 0x9E, 0x8B, 0x90,
    0x8D, 0x8C, 0xD1, 0xDF, 0xD7, 0x9C, 0xD6, 0xFF, 0xFF, 0xFF,
};

constexpr std::array<std::uint8_t, FillerBlockSize> Complement(const std::array<std::uint8_t, FillerBlockSize>& bytes) {
    std::array<std::uint8_t, FillerBlockSize> result{};
    for (std::size_t i = 0; i < bytes.size(); ++i) result[i] = static_cast<std::uint8_t>(~bytes[i]);
    return result;
}

}  // namespace filler_detail

// The bytes written after the offset table of every MES block that holds at
// least one message.
inline constexpr std::array<std::uint8_t, FillerBlockSize> FillerBlock =
    filler_detail::Complement(filler_detail::Complemented);

}  // namespace scrivolt::format
