#pragma once
// Byte codes and layout constants of MES blocks and BIN containers.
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
inline constexpr std::uint32_t FillerBlockSize = 80;
inline constexpr std::uint32_t BlockAlignment = 16;
inline constexpr std::uint32_t MesCountSize = 2;
inline constexpr std::uint32_t BinCountSize = 4;

// Offset of the first message of a block with `messageCount` messages.
constexpr std::uint32_t MessageAreaOffset(std::uint32_t messageCount) {
    return MesCountSize + 2 * messageCount + FillerBlockSize;
}

// A multiple of 16 stays; anything else goes up to the next one.
constexpr std::uint32_t RoundUpTo16(std::uint32_t value) {
    const std::uint32_t remainder = value % BlockAlignment;
    return remainder == 0 ? value : value + (BlockAlignment - remainder);
}

}  // namespace scrivolt::format
