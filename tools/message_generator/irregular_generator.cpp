// Irregular files: what a damaged or foreign file may hold. They only have to
// decompile; each kind aims at one way a reader can go wrong.
#include <algorithm>
#include <array>

#include "format/message_format.h"
#include "tools/message_generator/message_generator.h"

namespace scrivolt::generator {

namespace {

using namespace format;

// Bytes that mean something to the decoder, so that random content meets its
// branches rather than plain characters only.
constexpr std::array<std::uint8_t, 16> TellingBytes = {
    0x00, 0x80, 0xFF, 0xFD, 0xFE, 0xFC, 0xE0, 0xF0, 0xF8, 0xF9, 0x10, 0x90, 0xE5, 0xF4, 0xFA, 0x01};

std::uint8_t SomeByte(Random& random) {
    return random.Percent(40) ? random.Pick(TellingBytes) : random.Byte();
}

Bytes RandomBytes(Random& random, std::size_t size) {
    Bytes bytes(size);
    for (auto& byte : bytes) byte = SomeByte(random);
    return bytes;
}

// Sequences that the game never writes inside a message.
void IrregularPiece(Random& random, MessageWriter& writer) {
    switch (random.Below(12)) {
        case 0:  // three or four zeros after the end mark
            writer.TwoByte(0xFF, 0xFF);
            for (std::uint32_t i = random.Between(3, 4); i > 0; --i) writer.Code(0x00);
            writer.Code(random.Percent(50) ? EndCodeString : random.Byte());
            break;
        case 1:  // FF FF not followed by 00
            writer.TwoByte(0xFF, 0xFF);
            writer.Code(random.Between(1, 0xFF));
            break;
        case 2:  // an end word with an unknown or zero code
            writer.CloseString(random.Percent(30) ? 0x00 : random.Byte());
            break;
        case 3:  // an unknown two-byte code
            writer.TwoByte(static_cast<std::uint8_t>(random.Between(0xE1, 0xEF)), random.Byte());
            break;
        case 4:  // an unknown control code
            writer.Control(static_cast<std::uint8_t>(random.Between(0x05, 0x08)));
            break;
        case 5:  // a spacing code before any character, and two at one position
            writer.TwoByte(PrefixSpacing, random.Byte());
            writer.Code(0x21);
            writer.TwoByte(PrefixSpacing, random.Byte());
            writer.TwoByte(PrefixSpacing, random.Byte());
            break;
        case 6:  // FF F4 in a .mes file, FF FA in a container: they come back changed
            writer.Control(random.Percent(50) ? ControlOptionBin : ControlAlignVerticalMes);
            break;
        case 7:  // an extended character cut after its prefix
            writer.Code(PrefixExtended);
            break;
        case 8:  // a string start inside an open string
            writer.OpenString();
            break;
        case 9:  // a JAP run that the message's end leaves open
            writer.Extended(random.Word());
            writer.TwoByte(PrefixSpacing, random.Byte());
            break;
        case 10:  // "{" before a spacing code in a SPACING run
            writer.Text("a{b");
            writer.TwoByte(PrefixSpacing, random.Byte());
            break;
        default:  // plain noise
            for (std::uint32_t i = random.Between(1, 8); i > 0; --i) writer.Code(SomeByte(random));
            break;
    }
}

// A message of canonical pieces mixed with irregular ones; it may lack its end.
Bytes IrregularMessage(Random& random, bool binMode) {
    GeneratorOptions regular;
    regular.AnsiShift = random.Percent(50);
    MessageWriter writer(binMode, regular.AnsiShift);
    if (random.Percent(15)) {
        // An EXT string cut off inside its words or its end word.
        for (std::uint32_t i = random.Below(6); i > 0; --i) writer.ExtWord(random.Word());
        if (random.Percent(50)) writer.TwoByte(0xFF, 0xFF);
    } else {
        writer.OpenString();
        for (std::uint32_t i = random.Between(1, 6); i > 0; --i) {
            if (random.Percent(50)) IrregularPiece(random, writer);
            else {
                for (const std::uint8_t byte : GenerateMessage(random, binMode, regular)) writer.Code(byte);
            }
        }
        if (random.Percent(60)) writer.CloseString(EndCodeString);
    }
    Bytes message = writer.Take();
    if (message.size() % 2 != 0) message.push_back(0x00);
    return message;
}

MessageList IrregularBlock(Random& random, bool binMode, std::size_t target) {
    MessageList messages;
    std::size_t size = MessageAreaOffset(0);
    while (size < target && size < 100 * 1024) {
        messages.push_back(IrregularMessage(random, binMode));
        size += 2 + messages.back().size();
    }
    return messages;
}

void PutU16(Bytes& file, std::size_t at, std::uint16_t value) {
    if (at + 2 > file.size()) return;
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(Bytes& file, std::size_t at, std::uint32_t value) {
    if (at + 4 > file.size()) return;
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Breaks the offset table of the MES block at `blockStart`: unsorted entries,
// entries beyond the end, a count larger than the table.
void DamageMesTable(Random& random, Bytes& file, std::size_t blockStart) {
    if (blockStart + 2 > file.size()) return;
    const std::size_t count = file[blockStart] | (file[blockStart + 1] << 8);
    // Earlier damage may have cut the table short.
    const auto entries = static_cast<std::uint32_t>(std::min(count, (file.size() - blockStart - 2) / 2));
    const std::size_t table = blockStart + 2;
    switch (random.Below(4)) {
        case 0:
            PutU16(file, blockStart, static_cast<std::uint16_t>(random.Percent(50) ? 0xFFFF : count + random.Between(1, 40)));
            break;
        case 1:
            if (entries > 0) PutU16(file, table + 2 * random.Below(entries), random.Word());
            break;
        case 2:
            if (entries > 1) {  // two entries swapped: one message gets a negative length
                const std::size_t i = table + 2 * random.Below(entries - 1);
                std::swap(file[i], file[i + 2]);
                std::swap(file[i + 1], file[i + 3]);
            }
            break;
        default:
            if (entries > 0) PutU16(file, table + 2 * (entries - 1), 0xFFFF);
            break;
    }
}

void DamageBinTable(Random& random, Bytes& file) {
    if (file.size() < 4) return;
    const std::uint32_t count = file[0] | (file[1] << 8) | (file[2] << 16) | (static_cast<std::uint32_t>(file[3]) << 24);
    const auto entries = static_cast<std::uint32_t>(std::min<std::size_t>(count, (file.size() - 4) / 4));
    const auto size = static_cast<std::uint32_t>(file.size());
    switch (random.Below(4)) {
        case 0:  // a count whose table runs past the file, or a huge one
            PutU32(file, 0, random.Percent(50) ? 0xFFFFFFFF : count + random.Between(1, 1000));
            break;
        case 1:  // an offset beyond the end of the file
            if (entries > 0) PutU32(file, 4 + 4 * std::size_t{random.Below(entries)}, size + random.Between(1, 100000));
            break;
        case 2:  // offsets out of order
            if (entries > 1) PutU32(file, 4 + 4 * std::size_t{random.Below(entries)}, random.Below(size));
            break;
        default:  // the first block's own table
            if (entries > 0) {
                const std::uint32_t at = file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<std::uint32_t>(file[7]) << 24);
                DamageMesTable(random, file, at);
            }
            break;
    }
}

void Mutate(Random& random, Bytes& file, FileKind kind) {
    for (std::uint32_t i = random.Between(1, 4); i > 0; --i) {
        switch (random.Below(4)) {
            case 0:
                if (!file.empty()) file[random.Below(static_cast<std::uint32_t>(file.size()))] = SomeByte(random);
                break;
            case 1:
                file.resize(random.Below(static_cast<std::uint32_t>(file.size()) + 1));
                break;
            case 2:
                if (kind == FileKind::Mes) DamageMesTable(random, file, 0);
                else DamageBinTable(random, file);
                break;
            default: {  // an odd byte at the end: belongs to no message
                file.push_back(SomeByte(random));
                break;
            }
        }
    }
}

// A table whose entries keep pointing back at one long message of colour codes
// (an entry below the one before it makes that message run to the end of the
// block), so the block's count of counted tags passes FFFF and its end marker
// takes five digits. The entries in between read the header as EXT words.
Bytes RepeatedMessageBlock() {
    constexpr std::uint32_t Repeats = 3;
    constexpr std::uint32_t Colours = 25000;
    constexpr std::uint32_t Count = 2 * Repeats - 1;
    Bytes block(MessageAreaOffset(Count), 0);
    PutU16(block, 0, Count);
    const auto start = static_cast<std::uint16_t>(MessageAreaOffset(Count) / 2);
    for (std::uint32_t i = 0; i < Count; ++i) PutU16(block, 2 + 2 * i, i % 2 == 0 ? start : 0);
    MessageWriter message(false, false);
    message.OpenString();
    for (std::uint32_t i = 0; i < Colours; ++i) message.Control(ControlWhite);
    message.CloseString(EndCodeString);
    block.insert(block.end(), message.View().begin(), message.View().end());
    return block;
}

}  // namespace

Bytes GenerateIrregularFile(Random& random, FileKind kind, std::size_t targetSize) {
    const bool binMode = kind == FileKind::Bin;
    const std::uint32_t roll = random.Below(100);
    if (roll < 20) return RandomBytes(random, random.Below(static_cast<std::uint32_t>(targetSize) + 1));
    if (roll < 22 && !binMode) return RepeatedMessageBlock();

    Bytes file;
    if (roll < 55) {
        GeneratorOptions options;
        options.TargetSize = targetSize;
        options.AnsiShift = random.Percent(50);
        file = binMode ? GenerateBinFile(random, options) : GenerateMesFile(random, options);
    } else if (binMode) {
        std::vector<MessageList> blocks(random.Between(1, 4));
        for (auto& block : blocks) block = IrregularBlock(random, true, targetSize / blocks.size());
        file = LayOutBinContainer(blocks);
    } else {
        file = LayOutMesBlock(IrregularBlock(random, false, targetSize));
    }
    if (roll < 80) Mutate(random, file, kind);
    return file;
}

}  // namespace scrivolt::generator
