// counts: the markers that announce how many blocks, messages and counted
// tags there are, against what the script holds. The compile batch only logs
// a bare mismatch; here each one is named at its marker.
#include <string>

#include "format/hex_notation.h"
#include "lint/checks/checks.h"

namespace scrivolt::lint {

namespace {

// Tallies the tags in [First, Last) whose table entry is marked as counted. Entry() can be null,
// so it is tested before Counted is read, and a tag without an entry adds nothing.
std::size_t CountedTags(const ParsedScript& script, const Message& message) {
    std::size_t counted = 0;
    for (std::size_t i = message.First; i < message.Last; ++i) {
        const Token& token = script.Tags[i];
        if (token.IsTag() && token.Entry() != nullptr && token.Entry()->Counted) ++counted;
    }
    return counted;
}

// The same tally over a whole block, from the tag after its header up to but not including its end
// tag. Without an end tag the range runs to the script's last tag.
std::size_t CountedInBlock(const ParsedScript& script, const Block& block) {
    const std::size_t end = block.End != NoToken ? block.End : script.Tags.size();
    std::size_t counted = 0;
    for (std::size_t i = block.Header + 1; i < end; ++i) {
        const Token& token = script.Tags[i];
        if (token.IsTag() && token.Entry() != nullptr && token.Entry()->Counted) ++counted;
    }
    return counted;
}

// The token's text comes without its braces, so they are put back here for the message, around at
// most what Shown gives for 32.
std::string Marker(const LintSubject& subject, const Token& token) {
    return "{" + subject.Shown(subject.Script().TextOf(token), 32) + "}";
}

// Holds the container header's number against the blocks parsed. A script without a container
// header announces no blocks, so there is nothing to compare.
void CheckBlocks(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    if (script.ContainerHeader == NoToken) return;
    const Token& header = script.Tags[script.ContainerHeader];
    const std::string_view headerText = script.TextOf(header);
    // Positions count from 1 and include both ends: in "BIN:0003" the digits are characters 5 to
    // 8. A field that does not read as a number ends the check here.
    const auto announced = ReadField(headerText, 5, 8);
    if (!announced || *announced == script.Blocks.size()) return;
    // A mismatch that the original has too, with the same header text and the same number of
    // blocks, is not the translator's. If the header says 3 and both hold 2 blocks, nothing is
    // reported; with one more block deleted, it is.
    if (const ParsedScript* original = subject.Original();
        original != nullptr && original->ContainerHeader != NoToken &&
        original->TextOf(original->Tags[original->ContainerHeader]) == headerText &&
        original->Blocks.size() == script.Blocks.size())
        return;
    subject.Add(header.Offset, header.Length, Severity::Error, check::Counts,
                Marker(subject, header) + " обещает блоков: " + std::to_string(*announced) + ", а в файле их " +
                    std::to_string(script.Blocks.size()) + "; блоки {MES:…}…{/MES:…} удалять и добавлять нельзя");
}

// Makes three comparisons for one block: messages against the header, marker numbers against their
// places, and counted tags against the end tag. Blocks are paired with the original's by index,
// and originalBlock is non-null only when original is, so testing it is enough before using
// either.
void CheckBlock(LintSubject& subject, std::size_t blockIndex) {
    const ParsedScript& script = subject.Script();
    const Block& block = script.Blocks[blockIndex];
    const ParsedScript* original = subject.Original();
    const Block* originalBlock =
        original != nullptr && blockIndex < original->Blocks.size() ? &original->Blocks[blockIndex] : nullptr;
    const Token& header = script.Tags[block.Header];

    // Messages announced by the header.
    const std::string_view headerText = script.TextOf(header);
    if (const auto announced = ReadField(headerText, 5, 8); announced && *announced != block.MessageCount) {
        // Excused only when the original's header reads the same and its block holds the same
        // number of messages.
        const bool inOriginal = originalBlock != nullptr && originalBlock->MessageCount == block.MessageCount &&
                                original->TextOf(original->Tags[originalBlock->Header]) == headerText;
        if (!inOriginal) {
            subject.Add(header.Offset, header.Length, Severity::Error, check::Counts,
                        Marker(subject, header) + " обещает сообщений: " + std::to_string(*announced) + ", а в блоке их " +
                            std::to_string(block.MessageCount) +
                            "; сообщения {@:…} удалять, добавлять и склеивать нельзя");
        }
    }

    // The sequence of message markers: 0, 1, 2, ...
    for (std::size_t k = 0; k < block.MessageCount; ++k) {
        const Message& message = script.Messages[block.FirstMessage + k];
        // Marker() is asked for only once the message is known to have one.
        if (!message.Marked) continue;
        const Token& marker = script.Tags[message.Marker()];
        const auto number = ReadField(script.TextOf(marker), 3, 6);
        if (!number || *number == k) continue;
        if (subject.Unchanged(message)) continue;
        subject.Add(marker.Offset, marker.Length, Severity::Error, check::Counts,
                    Marker(subject, marker) + " стоит на месте сообщения " + format::Hex4(static_cast<std::uint32_t>(k)) +
                        "; сообщение пропало, лишнее или переставлено — верните порядок оригинала");
        // One lost message puts every later marker out of step: with 0, 1, 3, 4 the marker 3 at
        // place 2 is reported, and 4 at place 3 would only repeat it.
        break;
    }

    // Counted tags against "{/MES:cccc}".
    if (block.End == NoToken) {
        subject.Add(header.Offset, header.Length, Severity::Error, check::Counts,
                    Marker(subject, header) + ": у блока нет закрывающего {/MES:…}; верните его после последнего сообщения");
        // Without an end tag there is no announced number to compare with.
        return;
    }
    const Token& end = script.Tags[block.End];
    const std::string_view endText = script.TextOf(end);
    const auto expected = ReadField(endText, 6, 9);
    if (!expected) return;  // the number check reports it
    const std::size_t counted = CountedInBlock(script, block);
    if (counted == *expected) return;
    std::string differing;
    std::size_t named = 0;
    for (std::size_t k = 0; k < block.MessageCount; ++k) {
        const Message& message = script.Messages[block.FirstMessage + k];
        const Message* originalMessage = subject.OriginalOf(message);
        // Only the totals are compared, so a message is named when it has more or fewer counted
        // tags than its original.
        if (originalMessage == nullptr || CountedTags(script, message) == CountedTags(*original, *originalMessage))
            continue;
        // Every differing message is counted but only the first eight are named: with eleven, the
        // list ends by saying three more.
        if (named++ < 8) differing += (differing.empty() ? "" : ", ") + script.MessageName(message);
    }
    if (named > 8) differing += " и ещё " + std::to_string(named - 8);
    if (originalBlock != nullptr && originalBlock->End != NoToken &&
        original->TextOf(original->Tags[originalBlock->End]) == endText && CountedInBlock(*original, *originalBlock) == counted)
        return;  // the decompiler wrote it so
    // The smaller is taken from the larger, since an unsigned difference would wrap below zero.
    // With 5 announced and 3 counted, the finding says 2 are missing.
    const std::size_t difference = counted > *expected ? counted - *expected : *expected - counted;
    std::string text = Marker(subject, end) + " обещает считаемых тегов: " + std::to_string(*expected) + ", а в блоке их " +
                       std::to_string(counted) + " (" + (counted > *expected ? "лишних " : "не хватает ") +
                       std::to_string(difference) + ")";
    if (!differing.empty()) text += "; коды не как в оригинале в " + differing;
    text += "; верните теги оригинала";
    subject.Add(end.Offset, end.Length, Severity::Error, check::Counts, std::move(text));
}

}  // namespace

// Compares the container first, then each block by itself, so a wrong block count does not keep
// the blocks from being checked. A container without blocks still reaches CheckBlocks, which
// compares its header with zero.
void CheckCounts(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    if (!script.Container && script.Blocks.empty()) {
        // The compiler finds no "{MES:nnnn}" where it looks and writes an empty file.
        subject.Add(0, 1, Severity::Error, check::Counts,
                    "скрипт не начинается с {MES:…} или {BIN:…}: файл выйдет пустым; верните первую строку оригинала");
        return;
    }
    CheckBlocks(subject);
    for (std::size_t k = 0; k < script.Blocks.size(); ++k) CheckBlock(subject, k);
}

}  // namespace scrivolt::lint
