#include "compiler/script_compiler.h"

#include <optional>
#include <string>
#include <vector>

#include "run_control/filler_block.h"
#include "compiler/message_encoder.h"
#include "compiler/script_scanner.h"
#include "format/message_format.h"

namespace scrivolt {

namespace {

// Offsets in the table are 16-bit word counts from the block's start.
constexpr std::uint64_t LargestMessageStart = 0xFFFF;

void CheckTagCount(CompileState& state, platform::LogSink& log) {
    const std::int32_t expected = state.ExpectedTagCount;
    const std::int32_t counted = state.TagCount;
    if (counted == expected) return;
    const std::string numbers = std::to_string(expected) + "/" + std::to_string(counted);
    if (counted > expected) log.AppendLine("CRC не совпадает! Лишка тэгов!!! Вот! " + numbers);
    else log.AppendLine("CRC не совпадает! Не хватает тэгов!!! " + numbers);
    state.CountMismatch = true;
}

void WriteContainerHeader(CompileState& state, std::uint32_t blockCount, const std::vector<std::uint32_t>& blockOffsets) {
    state.OutFile.Seek(0);
    WriteWord(state, static_cast<std::uint16_t>(blockCount & 0xFFFF));
    WriteWord(state, static_cast<std::uint16_t>(blockCount >> 16));
    for (std::uint32_t k = 0; k < blockCount; ++k) {
        WriteWord(state, static_cast<std::uint16_t>(blockOffsets[k] & 0xFFFF));
        WriteWord(state, static_cast<std::uint16_t>(blockOffsets[k] >> 16));
    }
}

// Where each message of the table lies, in words from the block's start, as
// the decoder will read it back: from its own offset to the next one, and the
// last to the block's end, which the decoder takes modulo 65536.
struct BlockExtent {
    std::vector<std::uint64_t> MessageStarts;  // of the table's messages that were written
    std::uint64_t EndWords = 0;
};

// The first message of the table that the decoder would not read back whole,
// with whether that holds only while the block ends the file: the last
// message, ending past the table's reach, is then read as 65535 bytes to the
// file's end, which gives it back whole when it is no longer than that.
struct ReadBackFault {
    std::size_t Message;
    bool UnlessBlockEndsFile;
};

std::optional<ReadBackFault> FirstUnreadableMessage(const BlockExtent& extent) {
    const std::vector<std::uint64_t>& starts = extent.MessageStarts;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const bool last = i + 1 == starts.size();
        const std::uint64_t end = last ? extent.EndWords : starts[i + 1];
        if (starts[i] > LargestMessageStart) return ReadBackFault{i, false};
        if (end <= LargestMessageStart) continue;
        const bool readsWholeAtFileEnd = last && (end - starts[i]) * 2 <= LargestMessageStart;
        return ReadBackFault{i, readsWholeAtFileEnd};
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
    std::optional<std::size_t> FaultUnlessLast;  // a message that reads back only if no block follows
};

CompiledBlock CompileBlock(CompileState& state, const EncoderServices& services, std::uint64_t blockStart,
                           std::uint32_t blockNumber);

void CompileContainer(CompileState& state, const EncoderServices& services, std::uint32_t blockCount) {
    // The table holds the announced blocks only; blocks beyond them are still
    // compiled, placed after the others, but have no entry.
    std::vector<std::uint32_t> blockOffsets(std::size_t{blockCount} + 1, 0);
    std::uint64_t nextStart = format::RoundUpTo16((blockCount + 1) * 4);
    blockOffsets[0] = static_cast<std::uint32_t>(nextStart);
    state.BinMode = true;
    std::uint32_t writtenBlocks = 0;
    std::optional<std::size_t> pendingFault;  // of the block before, should another follow it
    while (!AtScriptEnd(state) && !state.BinEndSeen) {
        const CompiledBlock block = CompileBlock(state, services, nextStart, writtenBlocks + 1);
        const std::uint64_t end = block.End;
        if (state.BinEndSeen) break;
        if (pendingFault) ReportTooLarge(state, services.Log, writtenBlocks, *pendingFault);
        pendingFault = block.FaultUnlessLast;
        if (blockCount > 1) services.Log.AppendLine("Закончен блок: " + std::to_string(writtenBlocks + 1));
        ++writtenBlocks;
        nextStart = format::RoundUpTo16(static_cast<std::uint32_t>(end));
        if (writtenBlocks <= blockCount) blockOffsets[writtenBlocks] = static_cast<std::uint32_t>(nextStart);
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
                           std::uint32_t blockNumber) {
    state.BlockEndSeen = false;
    state.ExtMode = false;
    state.ExpectedTagCount = 0;
    state.TagCount = 0;
    const std::optional<std::uint16_t> header = ReadBlockHeader(state);
    if (!header) return {blockStart, std::nullopt};
    const std::uint16_t messageCount = *header;

    // The table holds the announced messages only; further messages are
    // encoded after them, and the count check below reports them.
    std::vector<std::uint16_t> messageOffsets(messageCount, 0);
    BlockExtent extent;
    std::size_t writtenMessages = 0;
    bool reportedTooFar = false;
    state.OutFile.Seek(blockStart + format::MessageAreaOffset(messageCount));
    while (!AtScriptEnd(state) && !state.BlockEndSeen && !state.BinEndSeen) {
        const std::uint64_t messageStart = (state.OutFile.Position() - blockStart) >> 1;
        EncodeMessage(state, services);
        if (state.BlockEndSeen) break;  // what came before "{/MES:" belongs to no message
        if (messageStart > LargestMessageStart && !reportedTooFar) {
            // The 16-bit table cannot point there: say so instead of writing a
            // table that silently points elsewhere.
            services.Log.AppendLine(std::to_string(writtenMessages) +
                                    ": Сообщение начинается дальше 65535 слов от начала блока! Блок слишком большой!!!");
            reportedTooFar = true;
            state.TooLarge = true;
        }
        if (writtenMessages < messageCount) {
            messageOffsets[writtenMessages] = static_cast<std::uint16_t>(messageStart);
            extent.MessageStarts.push_back(messageStart);
        }
        ++writtenMessages;
    }
    if (writtenMessages != messageCount) {
        services.Log.AppendLine("Не то кол-во сообщений! БАГИ!!!");
        state.CountMismatch = true;
    }
    CheckTagCount(state, services.Log);

    const std::uint64_t end = state.OutFile.Position();
    extent.EndWords = (end - blockStart) >> 1;
    std::optional<std::size_t> faultUnlessLast;
    if (const std::optional<ReadBackFault> fault = FirstUnreadableMessage(extent)) {
        if (fault->UnlessBlockEndsFile) faultUnlessLast = fault->Message;
        else ReportTooLarge(state, services.Log, blockNumber, fault->Message);
    }
    state.OutFile.Seek(blockStart);
    WriteWord(state, messageCount);
    for (const std::uint16_t offset : messageOffsets) WriteWord(state, offset);
    if (messageCount != 0) state.OutFile.Write(FillerBlock);
    services.Log.AppendLine("Размер (ориг/всего): " + std::to_string(messageCount) + "/" +
                            std::to_string(writtenMessages));
    return {end, faultUnlessLast};
}

}  // namespace

void CompileScript(CompileState& state, const EncoderServices& services) {
    state.ScriptPos = 0;
    state.BinEndSeen = false;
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

}  // namespace scrivolt
