/*
 * Builds message files from the bottom up: characters become codes, codes become messages,
 * messages become a MES block, and blocks become a BIN container. Text goes through Windows1251
 * first and then through MessageWriter::Text, which maps each byte with CharacterCode. The writer
 * only appends to one buffer, so the order of calls is the order of the bytes, and CloseString
 * reads that buffer's length to decide on padding. LayOutBinContainer lays out each block with
 * LayOutMesBlock, whose exceptions pass through it.
 */
#include "tools/message_generator/message_writer.h"

#include <stdexcept>

#include "format/message_format.h"
#include "format/punctuation_table.h"

namespace scrivolt::generator {

using namespace format;

// Precondition: the character is 20 or above, since the subtraction would wrap below that. With
// the shift, C0 first becomes 80, giving code 60, or E0 - 60 = 80 in BIN mode.
std::uint8_t CharacterCode(std::uint8_t character, bool binMode, bool ansiShift) noexcept {
    if (ansiShift && character >= 0xC0) character = static_cast<std::uint8_t>(character - 0x40);
    auto code = static_cast<std::uint8_t>(character - 0x20);
    // Code 0, the space, is the same in both modes; mirrored it would become E0, the byte that
    // starts an extended character.
    if (binMode && code != 0) code = static_cast<std::uint8_t>(0xE0 - code);
    return code;
}

std::string Windows1251(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            continue;
        }
        if (i + 1 >= utf8.size()) throw std::invalid_argument("cut UTF-8 sequence");
        const auto trail = static_cast<std::uint8_t>(utf8[++i]);
        const unsigned codePoint = ((lead & 0x1Fu) << 6) | (trail & 0x3Fu);
        // The masks above drop the marker bits, so they are checked here: F0 90 would otherwise
        // pass for D0 90, the letter А.
        if ((lead & 0xE0) != 0xC0 || (trail & 0xC0) != 0x80 || codePoint < 0x0410 || codePoint > 0x044F)
            throw std::invalid_argument("only ASCII and the letters А to я have a place here");
        // The accepted letters are contiguous in both encodings: D0 90 is 0410 and gives C0, D1 8F
        // is 044F and gives FF.
        text.push_back(static_cast<char>(0xC0 + (codePoint - 0x0410)));
    }
    return text;
}

// With the shift, MES code A0 stands for character C0, which would compile to 60, so it is
// refused. In BIN mode the refused codes are the low ones, 01 to 40.
bool CodeSurvivesRoundTrip(std::uint8_t code, bool binMode, bool ansiShift) noexcept {
    if (code > LastSingleByte) return false;
    if (!ansiShift) return true;
    // The character before the shift: c + 20, or 100 - c for a non-zero BIN code.
    const unsigned character = binMode && code != 0 ? 0x100u - code : code + 0x20u;
    return character < 0xC0;
}

void MessageWriter::OpenString() {
    bytes_.push_back(StringStartLow);
    bytes_.push_back(StringStartHigh);
}

void MessageWriter::Code(std::uint8_t code) { bytes_.push_back(code); }

void MessageWriter::Text(std::string_view windows1251) {
    for (const char c : windows1251) bytes_.push_back(CharacterCode(static_cast<std::uint8_t>(c), binMode_, ansiShift_));
}

void MessageWriter::Control(std::uint8_t code) { TwoByte(PrefixControl, code); }

void MessageWriter::LineBreak() { Control(ControlLineFeed); }

void MessageWriter::TwoByte(std::uint8_t first, std::uint8_t second) {
    bytes_.push_back(first);
    bytes_.push_back(second);
}

void MessageWriter::Extended(std::uint16_t code) {
    bytes_.push_back(PrefixExtended);
    bytes_.push_back(static_cast<std::uint8_t>(code & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(code >> 8));
}

// The three ranges adjoin: "9" is 017B, "A" 017C, "Z" 0195 and "a" 0196. A character without a
// code throws after the ones before it have been appended.
void MessageWriter::JapText(std::string_view ascii) {
    for (const char c : ascii) {
        if (c == ' ') {
            Control(ControlJapSpace);
        } else if (const auto code = PunctuationCode(c)) {
            Extended(*code);
        } else if (c >= '0' && c <= '9') {
            Extended(static_cast<std::uint16_t>(0x0172 + (c - '0')));
        } else if (c >= 'A' && c <= 'Z') {
            Extended(static_cast<std::uint16_t>(0x017C + (c - 'A')));
        } else if (c >= 'a' && c <= 'z') {
            Extended(static_cast<std::uint16_t>(0x0196 + (c - 'a')));
        } else {
            throw std::invalid_argument("character without an extended code");
        }
    }
}

void MessageWriter::ExtWord(std::uint16_t word) { TwoByte(static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)); }

void MessageWriter::CloseString(std::uint8_t endCode) {
    bytes_.push_back(EndMarkByte);
    bytes_.push_back(EndMarkByte);
    // Five bytes before the end mark make seven after it, so one pad is added and the string
    // closes at ten. A closed string therefore leaves the message at an even length, as
    // LayOutMesBlock demands.
    if (bytes_.size() % 2 != 0) bytes_.push_back(PadByte);
    bytes_.push_back(0x00);
    bytes_.push_back(endCode);
}

namespace {

void AppendWord(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The four bytes at `at` must already exist; nothing here grows the buffer.
void PutU32(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

Bytes LayOutMesBlock(std::span<const Bytes> messages) {
    const auto count = static_cast<std::uint32_t>(messages.size());
    if (count == 0) return Bytes(MesCountSize, 0);
    std::size_t size = MessageAreaOffset(count);
    for (const Bytes& message : messages) {
        if (message.size() % 2 != 0) throw std::invalid_argument("a message must have an even length");
        size += message.size();
    }
    // Checked before anything is narrowed to 16 bits, so neither the count nor an offset can be
    // truncated below.
    if (count > 0xFFFF || size > MaxMesBlockSize) throw std::length_error("MES block too large for word offsets");

    Bytes block;
    block.reserve(size);
    AppendWord(block, static_cast<std::uint16_t>(count));
    std::size_t start = MessageAreaOffset(count);
    for (const Bytes& message : messages) {
        // A message of no bytes gets the same offset as the one after it.
        AppendWord(block, static_cast<std::uint16_t>(start / MesOffsetUnit));
        start += message.size();
    }
    block.insert(block.end(), FillerBlock.begin(), FillerBlock.end());
    for (const Bytes& message : messages) block.insert(block.end(), message.begin(), message.end());
    return block;
}

Bytes LayOutBinContainer(std::span<const MessageList> blocks) {
    const auto count = static_cast<std::uint32_t>(blocks.size());
    Bytes file(BinTableEnd(count), 0);
    PutU32(file, 0, count);
    auto start = static_cast<std::uint32_t>(FirstBlockOffset(count));
    for (std::uint32_t k = 0; k < count; ++k) {
        const Bytes block = LayOutMesBlock(blocks[k]);
        PutU32(file, BinOffsetEntry(k), start);
        // Fills the gap up to the aligned start with zeros. It never cuts data, because start is
        // at or past the end of what is written; with four blocks the first starts at 32. Padding
        // just before a block, not after it, leaves the last one without a tail.
        file.resize(start, 0);
        file.insert(file.end(), block.begin(), block.end());
        // An empty block is its count alone, yet the next block is placed as if
        // the offset table and FillerBlock followed it.
        const std::uint32_t areaEnd = blocks[k].empty() ? start + MessageAreaOffset(0)
                                                         : start + static_cast<std::uint32_t>(block.size());
        start = static_cast<std::uint32_t>(RoundUpTo16(areaEnd));
    }
    return file;
}

}  // namespace scrivolt::generator
