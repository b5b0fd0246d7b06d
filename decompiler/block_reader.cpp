#include "decompiler/block_reader.h"

#include <algorithm>
#include <string>

#include "decompiler/message_decoder.h"
#include "format/hex_notation.h"
#include "format/message_format.h"
#include "platform/file_error.h"

namespace scrivolt {

namespace {

// Header reads are answered by a fallback rather than an error: a read that
// fails or comes short only makes the header unreadable.
bool ReadHeaderBytes(platform::ByteSource& input, void* destination, std::size_t count) {
    try {
        return input.ReadSome(destination, count) == count;
    } catch (const platform::FileError&) {
        return false;
    }
}

// The reader's words are the layout's numbers.
static_assert(sizeof(std::uint16_t) == format::MesCountSize && sizeof(std::uint16_t) == format::MesOffsetSize);
static_assert(sizeof(std::uint32_t) == format::BinCountSize && sizeof(std::uint32_t) == format::BinOffsetSize);

template <typename Word>
bool ReadLittleEndian(platform::ByteSource& input, std::vector<Word>& values, std::size_t count) {
    std::vector<std::uint8_t> raw(count * sizeof(Word));
    if (!ReadHeaderBytes(input, raw.data(), raw.size())) return false;
    for (std::size_t i = 0; i < count; ++i) {
        Word value = 0;
        for (std::size_t b = 0; b < sizeof(Word); ++b) value |= static_cast<Word>(Word{raw[i * sizeof(Word) + b]} << (8 * b));
        values[i] = value;
    }
    return true;
}

// One-block reading of a container whose header cannot be read: the block of a
// one-block container starts at byte 16, and is read as its count alone.
constexpr auto FallbackBlockStart = static_cast<std::uint32_t>(format::FirstBlockOffset(1));
constexpr std::uint32_t FallbackBlockEnd = FallbackBlockStart + format::MesCountSize;

constexpr auto DisorderedMessageSize = static_cast<std::int32_t>(format::DisorderedMessageSize);
constexpr auto OffsetUnit = static_cast<std::int32_t>(format::MesOffsetUnit);

}  // namespace

void ReadContainerHeader(DecompileContext& context) {
    auto& input = context.InputFile;
    const std::uint64_t fileSize = input.Size();
    input.Seek(0);
    std::vector<std::uint32_t> count(1);
    bool readable = ReadLittleEndian(input, count, 1);
    // A count the file cannot hold is unreadable before any table is reserved for it.
    readable = readable && format::BinTableEnd(count[0]) <= fileSize;
    if (readable) {
        context.BlockCount = count[0];
        context.BlockOffsets.assign(context.BlockCount + std::size_t{1}, 0);
        readable = ReadLittleEndian(input, context.BlockOffsets, context.BlockCount);
        context.BlockOffsets[context.BlockCount] = static_cast<std::uint32_t>(fileSize);
    }
    if (!readable) {
        context.BlockCount = 1;
        context.BlockOffsets = {FallbackBlockStart, FallbackBlockEnd};
    }
    for (std::uint32_t i = 0; i < context.BlockCount; ++i) {
        if (context.BlockOffsets[i] > fileSize) context.BlockOffsets[i] = static_cast<std::uint32_t>(fileSize);
    }
    context.BlockSizes.resize(context.BlockCount);
    for (std::uint32_t j = 0; j < context.BlockCount; ++j)
        context.BlockSizes[j] = context.BlockOffsets[j + 1] - context.BlockOffsets[j];
}

void DecompileMesBlock(DecompileContext& context, std::uint32_t blockSize, std::uint32_t blockStart) {
    auto& input = context.InputFile;
    auto& decoder = context.Decoder;

    input.Seek(blockStart);
    std::vector<std::uint16_t> count(1);
    bool readable = ReadLittleEndian(input, count, 1);
    if (readable) {
        context.MessageCount = count[0];
        context.MessageOffsets.assign(context.MessageCount + std::size_t{1}, 0);
        readable = ReadLittleEndian(input, context.MessageOffsets, context.MessageCount);
    }
    if (readable) {
        context.MessageOffsets[context.MessageCount] = static_cast<std::uint16_t>(blockSize / format::MesOffsetUnit);
    } else {
        context.MessageCount = 0;
        context.MessageOffsets = {0};
    }

    std::string marker = "{MES:";
    format::AppendHex4(marker, context.MessageCount);
    marker += '}';
    context.ScriptFile.Write(marker);
    decoder.TagCount = 0;

    // Each message is read from where its entry points, as long as its size
    // says: the bytes all of them reach are read once, and each is a stretch
    // of them. When they overlap, as a damaged table makes them (tens of
    // thousands of messages over the same 64 KB), the decoder gets tables
    // that take it past their text-less stretches without reading them.
    const auto messageSize = [&](int i) {
        const std::int32_t size =
            (std::int32_t{context.MessageOffsets[i + 1]} - std::int32_t{context.MessageOffsets[i]}) * OffsetUnit;
        return size < 0 ? DisorderedMessageSize : size;
    };
    std::size_t reach = 0;
    std::uint64_t total = 0;
    for (int i = 0; i < context.MessageCount; ++i) {
        const auto end =
            std::size_t{context.MessageOffsets[i]} * format::MesOffsetUnit + static_cast<std::size_t>(messageSize(i));
        reach = std::max(reach, end);
        total += static_cast<std::uint64_t>(messageSize(i));
    }
    input.Seek(blockStart);
    decoder.MessageBytes.resize(reach);
    decoder.MessageBytes.resize(input.ReadSome(decoder.MessageBytes.data(), reach));
    const auto held = static_cast<std::int32_t>(decoder.MessageBytes.size());
    if (total > 2 * std::uint64_t{reach}) BuildSkipTables(decoder);
    else DropSkipTables(decoder);

    ScriptText& messageText = context.MessageText;
    for (int i = 0; i < context.MessageCount; ++i) {
        // A message that starts or ends past the file's end has only the bytes that are there.
        decoder.MessageStart = std::min(static_cast<std::int32_t>(context.MessageOffsets[i]) * OffsetUnit, held);
        decoder.MessageSize = std::min(messageSize(i), held - decoder.MessageStart);
        ResetForMessage(decoder);
        // The message's pieces gather in one text, written with its marker.
        messageText.Clear();
        while (!AtMessageEnd(decoder)) DecodeStep(decoder, i, context.Services, messageText);
        if (TextMessageCount* const count = context.Services.TextMessages)
            count->Count += count->HoldsText(messageText.View()) ? 1 : 0;
        // A block holds at most FFFF messages, so the index has four digits.
        messageText.MakeRoom(8);
        messageText.Put("{@:");
        messageText.PutHex4(static_cast<std::uint16_t>(i));
        messageText.Put('}');
        context.ScriptFile.Write(messageText.View());
    }

    marker = "{/MES:";
    format::AppendHex4(marker, decoder.TagCount);
    marker += '}';
    context.ScriptFile.Write(marker);
    context.Services.Log.AppendLine("Размер: " + std::to_string(context.MessageCount));
}

}  // namespace scrivolt
