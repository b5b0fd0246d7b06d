#pragma once
// Byte-level building blocks of message files, laid out exactly as the compile
// batch writes them: strings with their end words, MES blocks with offset table
// and FillerBlock, BIN containers with 16-byte aligned blocks.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scrivolt::generator {

using Bytes = std::vector<std::uint8_t>;
using MessageList = std::vector<Bytes>;

// The single-byte code that the compiler writes for a script character outside
// a JAP run (Windows-1251 in, the game's code out).
std::uint8_t CharacterCode(std::uint8_t character, bool binMode, bool ansiShift) noexcept;

// Windows-1251 text from UTF-8 that holds only ASCII and the Cyrillic letters
// А to я (the letters the ANSI shift reaches); anything else is refused.
std::string Windows1251(std::string_view utf8);

// True when `code` decompiles to a character that compiles back to `code`:
// with the ANSI shift, codes whose character already lies in C0..FF do not.
bool CodeSurvivesRoundTrip(std::uint8_t code, bool binMode, bool ansiShift) noexcept;

// Appends the codes of one message. Nothing here checks that the sequence
// decompiles back to itself; the callers keep to the rules that make it so.
class MessageWriter {
public:
    MessageWriter(bool binMode, bool ansiShift) noexcept : binMode_(binMode), ansiShift_(ansiShift) {}

    bool BinMode() const noexcept { return binMode_; }
    bool AnsiShift() const noexcept { return ansiShift_; }
    std::size_t Size() const noexcept { return bytes_.size(); }
    const Bytes& View() const noexcept { return bytes_; }
    Bytes Take() noexcept { return std::move(bytes_); }

    void OpenString();                              // 00 80
    void Code(std::uint8_t code);                   // one single-byte character code
    void Text(std::string_view windows1251);        // characters, each by CharacterCode
    void Control(std::uint8_t code);                // FF xx
    void LineBreak();                               // FF FD
    void TwoByte(std::uint8_t first, std::uint8_t second);  // F0/F8/F9/FD/FE/FC nn and unknown xx yy
    void Extended(std::uint16_t code);              // E0 lo hi
    void JapText(std::string_view ascii);           // extended characters, FF FE for a space
    void ExtWord(std::uint16_t word);               // a word of an EXT string, low byte first
    // FF FF, a pad 00 when FF FF ends at an odd offset, then the end word 00 cc.
    // Messages start at even offsets, so the parity within the message is the
    // parity within the file.
    void CloseString(std::uint8_t endCode);

private:
    bool binMode_;
    bool ansiShift_;
    Bytes bytes_;
};

// A MES block: count, offset table in words, FillerBlock when there is a
// message, then the messages back to back. No messages: the 2-byte count alone.
Bytes LayOutMesBlock(std::span<const Bytes> messages);

// A BIN container: count, block offsets, block 0 at (N + 1) * 4 rounded up to
// 16, each next block at the end of the previous block's message area rounded
// up to 16, zero gaps, nothing after the last block.
Bytes LayOutBinContainer(std::span<const MessageList> blocks);

// Largest MES block whose offsets (the end sentinel included) fit 16-bit words.
inline constexpr std::size_t MaxMesBlockSize = 131070;

}  // namespace scrivolt::generator
