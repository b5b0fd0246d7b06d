/*
 * Lists the messages of a script that hold text, each paired with its counterpart in the original
 * script, and counts the characters in a message. PlaceMessages walks the script once, settles the
 * reference for each message, then fills in its place, both texts, line number and width;
 * BlockWidths keeps the measured widths between messages. The results point into the parsed
 * scripts instead of copying their text.
 */
#include "po/script_messages.h"

#include <algorithm>
#include <cstring>

#include "format/hex_notation.h"
#include "lint/checks/checks.h"
#include "lint/lint_subject.h"

namespace scrivolt::po {

namespace {

constexpr std::string_view ScriptSuffix = ".txt";

std::string_view TextOf(const lint::ParsedScript& script, const lint::Message& message) {
    return script.Text.substr(message.Start, message.TextEnd - message.Start);
}

// The widest line of each block, measured when first asked for.
class BlockWidths {
public:
    // Widths are optional so that a measured width of 0 is not measured again.
    explicit BlockWidths(const lint::ParsedScript& script) : script_(script), widths_(script.Blocks.size()) {}

    std::size_t Of(std::size_t blockIndex) {
        // A block that the measured script does not have counts as having no width.
        if (blockIndex >= widths_.size()) return 0;
        std::optional<std::size_t>& width = widths_[blockIndex];
        if (!width) {
            const lint::Block& block = script_.Blocks[blockIndex];
            std::size_t widest = 0;
            for (std::size_t k = 0; k < block.MessageCount; ++k)
                widest = std::max(widest, lint::WidestLineOf(script_, script_.Messages[block.FirstMessage + k]));
            width = widest;
        }
        return *width;
    }

private:
    const lint::ParsedScript& script_;
    std::vector<std::optional<std::size_t>> widths_;
};

}  // namespace

std::string CatalogName(std::string_view scriptName) {
    if (scriptName.ends_with(ScriptSuffix)) scriptName.remove_suffix(ScriptSuffix.size());
    return std::string(scriptName);
}

std::vector<PlacedMessage> PlaceMessages(std::string_view catalogName, const lint::ParsedScript& script,
                                         const lint::ParsedScript* original, std::optional<std::size_t> maxWidth,
                                         bool widths) {
    std::vector<PlacedMessage> placed;
    BlockWidths blockWidths(original != nullptr ? *original : script);
    std::size_t line = 1;
    std::size_t counted = 0;  // the script's bytes whose line ends are in `line`
    for (const lint::Message& message : script.Messages) {
        // `original` is dereferenced below only when a counterpart was found, so this must give
        // null when there is no original.
        const lint::Message* counterpart = lint::LintSubject::CounterpartIn(original, script, message);
        const lint::ParsedScript& reference = counterpart != nullptr ? *original : script;
        const lint::Message& referenceMessage = counterpart != nullptr ? *counterpart : message;
        // Asked of the reference, so a message emptied in the script is still listed when its
        // original holds text.
        if (!lint::HoldsText(reference, referenceMessage)) continue;
        line += static_cast<std::size_t>(
            std::count(script.Text.begin() + static_cast<std::ptrdiff_t>(counted),
                       script.Text.begin() + static_cast<std::ptrdiff_t>(message.Start), '\n'));
        counted = message.Start;
        PlacedMessage entry;
        entry.Context.reserve(catalogName.size() + 11);
        entry.Context.append(catalogName);
        entry.Context += ' ';
        if (script.Container) {
            format::AppendHex4(entry.Context, message.Block);
            entry.Context += '/';
        }
        format::AppendHex4(entry.Context, message.Index);
        // Points into script.Messages, which is why the loop takes each message by reference.
        entry.Message = &message;
        entry.Original = TextOf(reference, referenceMessage);
        entry.Current = TextOf(script, message);
        entry.OriginalScript = &reference;
        entry.OriginalMessage = &referenceMessage;
        entry.Line = line;
        // Without `widths` the result is 0 even when maxWidth is given. blockWidths measures the
        // original if there is one, so a message with no counterpart there falls back on its own
        // widest line.
        entry.Width = !widths ? 0
                      : maxWidth ? *maxWidth
                      : counterpart != nullptr || original == nullptr ? blockWidths.Of(message.Block)
                                                                       : lint::WidestLineOf(script, message);
        placed.push_back(std::move(entry));
    }
    return placed;
}

std::size_t TextCharacters(const lint::ParsedScript& script, const lint::Message& message) {
    std::size_t characters = 0;
    lint::TextContext context;
    lint::ForEachPiece(
        script, message,
        [&](const lint::Token& c) {
            if (!context.InExt && c.Character != '\r' && c.Character != '\n') ++characters;
        },
        [&](const lint::Token& tag) { context = lint::ContextAfter(tag, context); });
    return characters;
}

}  // namespace scrivolt::po
