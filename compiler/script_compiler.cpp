#include "compiler/script_compiler.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "compiler/message_encoder.h"
#include "compiler/script_scanner.h"
#include "format/message_format.h"

namespace scrivolt {

namespace {

void CheckTagCount(CompileState& state, platform::LogSink& log, std::int32_t expected, std::int32_t counted) {
    if (counted == expected) return;
    const std::string numbers = std::to_string(expected) + "/" + std::to_string(counted);
    if (counted > expected) log.AppendLine("CRC не совпадает! Лишка тэгов!!! Вот! " + numbers);
    else log.AppendLine("CRC не совпадает! Не хватает тэгов!!! " + numbers);
    state.CountMismatch = true;
}

void WriteContainerHeader(CompileState& state, std::uint32_t blockCount, const std::vector<std::uint32_t>& blockOffsets) {
    // The count, then each block's offset, as 32-bit numbers low word first.
    std::vector<std::uint16_t> words;
    words.reserve(2 * (std::size_t{blockCount} + 1));
    const auto add = [&words](std::uint32_t value) {
        words.push_back(static_cast<std::uint16_t>(value & 0xFFFF));
        words.push_back(static_cast<std::uint16_t>(value >> 16));
    };
    add(blockCount);
    for (std::uint32_t k = 0; k < blockCount; ++k) add(blockOffsets[k]);
    state.OutFile.Seek(0);
    WriteWords(state, words);
}

// The first message of the table that the decoder would not read back whole.
// It reads each message from its offset to the next one, and the last to the
// block's end, taken modulo 65536 words; a last message whose end so wraps
// below its start is read as 65535 bytes, which gives it back whole only
// when it ends the file and is no longer than that. A block that another
// follows ends where the next one starts, at a 16-byte boundary.
std::optional<std::size_t> FirstUnreadableMessage(const std::vector<std::uint64_t>& starts, std::uint64_t endWords,
                                                  bool endsFile) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const bool last = i + 1 == starts.size();
        const std::uint64_t end = last ? endWords : starts[i + 1];
        if (starts[i] > format::LargestMesOffset) return i;
        if (end <= format::LargestMesOffset) continue;
        if (last && endsFile && (end - starts[i]) * format::MesOffsetUnit <= format::DisorderedMessageSize) continue;
        return i;
    }
    return std::nullopt;
}

void ReportTooLarge(CompileState& state, platform::LogSink& log, std::uint32_t blockNumber, std::size_t message) {
    log.AppendLine("Блок " + std::to_string(blockNumber) + ", сообщение " + std::to_string(message) +
                   ": не влезает в таблицу смещений, назад не прочтётся! Блок слишком большой!!!");
    state.TooLarge = true;
}

struct CompiledBlock {
    std::uint64_t End;
    std::optional<std::size_t> FaultIfFollowed;  // a message that reads back only while no block follows
    bool ContainerEnded = false;                  // "{/BIN}" was read in it or in place of its header
};

// `knownHeader`: the first block's message count, its header not in the script.
CompiledBlock CompileBlock(CompileState& state, const EncoderServices& services, std::uint64_t blockStart,
                           std::uint32_t blockNumber, std::optional<std::uint16_t> knownHeader = std::nullopt);

void CompileContainer(CompileState& state, const EncoderServices& services, std::uint32_t blockCount,
                      std::optional<std::uint16_t> knownFirstHeader = std::nullopt) {
    // The table holds the announced blocks only; blocks beyond them are still
    // compiled, placed after the others, but have no entry.
    std::vector<std::uint32_t> blockOffsets(std::size_t{blockCount} + 1, 0);
    std::uint64_t nextStart = format::FirstBlockOffset(blockCount);
    blockOffsets[0] = static_cast<std::uint32_t>(nextStart);
    state.BinMode = true;
    std::uint32_t writtenBlocks = 0;
    std::optional<std::size_t> pendingFault;  // of the block before, should another follow it
    bool reportedPastTable = false;
    while (!AtScriptEnd(state)) {
        const CompiledBlock block = CompileBlock(state, services, nextStart, writtenBlocks + 1,
                                                 writtenBlocks == 0 ? knownFirstHeader : std::nullopt);
        const std::uint64_t end = block.End;
        if (block.ContainerEnded) break;
        if (pendingFault) ReportTooLarge(state, services.Log, writtenBlocks, *pendingFault);
        pendingFault = block.FaultIfFollowed;
        if (blockCount > 1) services.Log.AppendLine("Закончен блок: " + std::to_string(writtenBlocks + 1));
        ++writtenBlocks;
        const std::optional<std::uint32_t> next = NextBlockOffset(end);
        if (!next && !reportedPastTable) {
            // The table would point into the file's start instead: say so, and write nothing.
            services.Log.AppendLine("Блок " + std::to_string(writtenBlocks) +
                                    ": кончается дальше 4 ГБ от начала файла, смещение не влезает в таблицу блоков, "
                                    "назад не прочтётся! Контейнер слишком большой!!!");
            reportedPastTable = true;
            state.TooLarge = true;
        }
        nextStart = format::RoundUpTo16(end);
        if (writtenBlocks <= blockCount) blockOffsets[writtenBlocks] = next.value_or(0);
    }
    WriteContainerHeader(state, blockCount, blockOffsets);
    if (writtenBlocks != blockCount) {
        services.Log.AppendLine("Не то кол-во MES блоков! БАГИ!!!");
        state.CountMismatch = true;
    }
}

}  // namespace

std::uint64_t CompileMesBlock(CompileState& state, const EncoderServices& services, std::uint64_t blockStart) {
    // A lone block is the whole file: nothing follows it.
    return CompileBlock(state, services, blockStart, 1).End;
}

namespace {

CompiledBlock CompileBlock(CompileState& state, const EncoderServices& services, std::uint64_t blockStart,
                           std::uint32_t blockNumber, std::optional<std::uint16_t> knownHeader) {
    const BlockHeaderTag header = knownHeader ? BlockHeaderTag{knownHeader, false} : ReadBlockHeader(state);
    if (!header.MessageCount) return {blockStart, std::nullopt, header.ContainerEnd};
    const std::uint16_t messageCount = *header.MessageCount;

    // The table holds the announced messages only; further messages are
    // encoded after them, and the count check below reports them.
    // The block's count, then the table of its messages' offsets.
    std::vector<std::uint16_t> table(std::size_t{messageCount} + 1, 0);
    table[0] = messageCount;
    const std::span<std::uint16_t> messageOffsets = std::span(table).subspan(1);
    std::vector<std::uint64_t> messageStarts;  // in words, of the table's messages that were written
    std::size_t writtenMessages = 0;
    bool reportedTooFar = false;
    std::int32_t countedTags = 0;
    std::int32_t expectedTags = 0;  // as "{/MES:xxxx}" says, none without it
    bool containerEnded = false;
    state.OutFile.Seek(blockStart + format::MessageAreaOffset(messageCount));
    while (!AtScriptEnd(state)) {
        const std::uint64_t messageStart = (state.OutFile.Position() - blockStart) / format::MesOffsetUnit;
        const EncodedMessage message = EncodeMessage(state, services);
        countedTags += message.CountedTags;
        if (message.Stop == MessageStop::BlockEnd) {
            expectedTags = message.ExpectedTagCount;
            break;  // what came before "{/MES:" belongs to no message
        }
        if (messageStart > format::LargestMesOffset && !reportedTooFar) {
            // The 16-bit table cannot point there: say so instead of writing a
            // table that silently points elsewhere.
            services.Log.AppendLine(std::to_string(writtenMessages) +
                                    ": Сообщение начинается дальше 65535 слов от начала блока! Блок слишком большой!!!");
            reportedTooFar = true;
            state.TooLarge = true;
        }
        if (writtenMessages < messageCount) {
            messageOffsets[writtenMessages] = static_cast<std::uint16_t>(messageStart);
            messageStarts.push_back(messageStart);
        }
        ++writtenMessages;
        if (message.Stop == MessageStop::ContainerEnd) {
            containerEnded = true;
            break;
        }
    }
    if (writtenMessages != messageCount) {
        services.Log.AppendLine("Не то кол-во сообщений! БАГИ!!!");
        state.CountMismatch = true;
    }
    CheckTagCount(state, services.Log, expectedTags, countedTags);

    const std::uint64_t end = state.OutFile.Position();
    std::optional<std::size_t> faultIfFollowed;
    if (const auto fault = FirstUnreadableMessage(messageStarts, (end - blockStart) / format::MesOffsetUnit, true)) {
        ReportTooLarge(state, services.Log, blockNumber, *fault);
    } else {
        const std::uint64_t paddedEnd = format::RoundUpTo16(end - blockStart);
        faultIfFollowed = FirstUnreadableMessage(messageStarts, paddedEnd / format::MesOffsetUnit, false);
    }
    state.OutFile.Seek(blockStart);
    WriteWords(state, table);
    if (messageCount != 0) state.OutFile.Write(format::FillerBlock);
    services.Log.AppendLine("Размер (ориг/всего): " + std::to_string(messageCount) + "/" +
                            std::to_string(writtenMessages));
    return {end, faultIfFollowed, containerEnded};
}

}  // namespace

void CompileScript(CompileState& state, const EncoderServices& services) {
    state.ScriptPos = 0;
    state.CountMismatch = false;
    state.TooLarge = false;
    if (const std::optional<std::uint32_t> blockCount = ReadContainerHeader(state)) {
        CompileContainer(state, services, *blockCount);
        return;
    }
    // Not a container: the script is read again from its start as one block.
    state.ScriptPos = 0;
    state.BinMode = false;
    CompileMesBlock(state, services, 0);
}

void CompileBlockOfMessages(CompileState& state, const EncoderServices& services, std::uint16_t messageCount,
                            bool container) {
    state.ScriptPos = 0;
    state.CountMismatch = false;
    state.TooLarge = false;
    // The end tags would write nothing; the script's end ends the block and the container as they do.
    if (container) {
        CompileContainer(state, services, 1, messageCount);
        return;
    }
    state.BinMode = false;
    CompileBlock(state, services, 0, 1, messageCount);
}

}  // namespace scrivolt
