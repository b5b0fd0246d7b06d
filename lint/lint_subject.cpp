/*
 * Parses a script and, when there is one, its original into storage lent by the caller, then marks
 * each message whose bytes equal its counterpart's. Checks use those marks to pass over untouched
 * text, and add findings here. The subject keeps references to the lent storage and options, so
 * both must outlive it.
 */
#include "lint/lint_subject.h"

#include "platform/cp1251.h"

namespace scrivolt::lint {

namespace {

// Hands back `into` itself, so the constructor can parse while binding its reference members.
const ParsedScript& Parsed(std::string_view text, ParsedScript& into, bool byteKinds) {
    ParseScriptInto(text, into, byteKinds);
    return into;
}

}  // namespace

LintSubject::LintSubject(std::string_view script, const OriginalFile* original, LintMemory& memory,
                         const LintOptions& options)
    : options_(options),
      memory_(memory),
      script_(Parsed(script, memory.Script, true)),
      original_(original),
      originalChosen_(original != nullptr ? Parsed(memory.OriginalText, memory.Original, false) : memory.Original) {
    // Unchanged() finds a flag by the message's position, so every message gets one, in order;
    // without a counterpart it is false.
    unchanged_.reserve(script_.Messages.size());
    for (const Message& message : script_.Messages) {
        const Message* counterpart = OriginalOf(message);
        unchanged_.push_back(counterpart != nullptr && counterpart->Bytes == message.Bytes);
    }
}

std::string_view LintSubject::OriginalTextWithOtherSetting() {
    if (original_ == nullptr) return {};
    if (!originalOther_)
        originalOther_ = std::make_unique<std::string>(DecompileInMemory(original_->Bytes, original_->Kind, !options_.AnsiShift));
    return *originalOther_;
}

const Message* LintSubject::CounterpartIn(const ParsedScript* other, const ParsedScript& own, const Message& message) {
    if (other == nullptr || message.Block >= other->Blocks.size()) return nullptr;
    const Block& block = other->Blocks[message.Block];
    if (block.MessageCount != own.Blocks[message.Block].MessageCount) return nullptr;
    return &other->Messages[block.FirstMessage + message.Index];
}

void LintSubject::Add(std::size_t offset, std::size_t length, Severity level, std::string_view check, std::string text) {
    Finding finding;
    finding.Offset = offset;
    // An empty place still covers one byte.
    finding.Length = length == 0 ? 1 : length;
    finding.Level = level;
    finding.Check = check;
    finding.Text = std::move(text);
    findings_.push_back(std::move(finding));
}

std::string LintSubject::MessagePrefix(std::size_t offset) const {
    const Message* message = script_.MessageAt(offset);
    return message != nullptr ? script_.MessageName(*message) + ": " : std::string();
}

std::string Shown(std::string_view cp1251, std::size_t most) {
    std::string text;
    // The limit counts source bytes before escaping: a CR takes one of them but shows as two
    // characters.
    for (const char c : cp1251.substr(0, most)) {
        if (c == '\r') text += "\\r";
        else if (c == '\n') text += "\\n";
        else text += c;
    }
    std::string shown = platform::Cp1251ToUtf8(text);
    if (cp1251.size() > most) shown += "…";
    return shown;
}

}  // namespace scrivolt::lint
