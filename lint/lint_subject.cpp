#include "lint/lint_subject.h"

#include <algorithm>

#include "lint/checks/checks.h"
#include "platform/cp1251.h"

namespace scrivolt::lint {

namespace {

// Hands back `into` itself, so the constructor can parse while binding its reference members.
const ParsedScript& Parsed(std::string_view text, ParsedScript& into, bool byteKinds) {
    ParseScriptInto(text, into, byteKinds);
    return into;
}

}  // namespace

void LintMemory::DecompileOriginal(const OriginalFile& original, bool ansiShift) {
    original.Decompile(false, OriginalText, Reservation);
    if (ansiShift) ApplyAnsiShift(OriginalText, OriginalMoved);
    else OriginalMoved.clear();
}

bool LintMemory::DecompileOriginalFor(std::string_view script, const OriginalFile& original, bool ansiShift) {
    // The commonest script of a workspace under translation, told as the
    // original is decompiled, without a copy of its text.
    if (original.ReadsAs(script, ansiShift)) return false;
    DecompileOriginal(original, ansiShift);
    return true;
}

LintSubject::LintSubject(std::string_view script, const OriginalFile* original, LintMemory& memory,
                         const LintOptions& options)
    : options_(options),
      memory_(memory),
      script_(Parsed(script, memory.Script, true)),
      original_(original),
      originalChosen_(original != nullptr ? Parsed(memory.OriginalText, memory.Original, false) : memory.Original) {
    findings_.ByCheck.reserve(MostChecks);  // so that last_ stays put
    unchanged_.reserve(script_.Messages.size());
    for (const Message& message : script_.Messages) {
        const Message* counterpart = OriginalOf(message);
        unchanged_.push_back(counterpart != nullptr && originalChosen_.BytesOf(*counterpart) == script_.BytesOf(message));
    }
}

const Message* LintSubject::CounterpartIn(const ParsedScript* other, const ParsedScript& own, const Message& message) {
    if (other == nullptr || message.Block >= other->Blocks.size()) return nullptr;
    const Block& block = other->Blocks[message.Block];
    if (block.MessageCount != own.Blocks[message.Block].MessageCount) return nullptr;
    return &other->Messages[block.FirstMessage + message.Index];
}

namespace {

bool Later(const Finding& a, const Finding& b) {
    return a.Offset != b.Offset ? a.Offset < b.Offset : a.Sequence < b.Sequence;
}

}  // namespace

// A character without a game code: the charset check reports it, or the
// file's encoding or setting explains it.
bool HoldsCharsetCause(std::string_view text, bool ansiShift) {
    return std::any_of(text.begin(), text.end(),
                       [&](char c) { return !HasGameCode(static_cast<unsigned char>(c), ansiShift); });
}

CheckFindings& LintSubject::LookUp(std::string_view check) {
    for (CheckFindings& own : findings_.ByCheck)
        if (own.Check == check) return *(last_ = &own);
    findings_.ByCheck.push_back(CheckFindings{check, {}, 0});
    return *(last_ = &findings_.ByCheck.back());
}

LintSubject::Role LintSubject::LookUpRole(std::string_view check) {
    roleOf_ = check;
    if (check == check::Charset) role_ = Role::Charset;
    else if (check == check::Brace || check == check::UnknownTag || check == check::Number) role_ = Role::Cause;
    else if (check == check::Encoding) role_ = Role::Encoding;
    else if (check == check::Mode) role_ = Role::Mode;
    else if (check == check::Counts) role_ = Role::Counts;
    else if (check == check::Width) role_ = Role::Width;
    else if (check == check::LostText || check == check::TagParity) role_ = Role::Consequence;
    else role_ = Role::Other;
    return role_;
}

// One cause, one finding: a file saved as UTF-8 or made with the other
// setting shows its characters wrongly everywhere, and text that a broken or
// unknown tag swallows, or a character that reads back as another, is lost
// for the reason already given at that place; so is the code of a tag whose
// number cannot be read. The checks that find causes run first. The roles
// that look at the place are told here.
bool LintSubject::ExplainedAtPlace(Role role, std::size_t offset, std::size_t length) {
    const std::size_t end = std::min(offset + std::max<std::size_t>(length, 1), script_.Text.size());
    switch (role) {
        case Role::Cause:
            for (const Place& damaged : damagedMarkers_)
                if (offset < damaged.End && damaged.Offset < end) return true;
            if (causes_.empty()) causes_.resize(script_.Text.size() + 1);
            for (std::size_t at = offset; at < end; ++at) causes_[at] = true;
            return false;
        case Role::Counts:
            if (allCountsExplained_) return true;
            if (!countsExplained_.empty()) {
                const std::size_t block = BlockAt(offset);
                if (block == NoToken || countsExplained_[block]) return true;
            }
            return false;
        case Role::Consequence:
            for (std::size_t at = offset; at < end && !causes_.empty(); ++at)
                if (causes_[at]) return true;
            return offset < end && HoldsCharsetCause(script_.Text.substr(offset, end - offset), options_.AnsiShift);
        default: return false;
    }
}

std::size_t LintSubject::BlockAt(std::size_t offset) const {
    std::size_t found = NoToken;
    for (std::size_t k = 0; k < script_.Blocks.size(); ++k)
        if (script_.Tags[script_.Blocks[k].Header].Offset <= offset) found = k;
    return found;
}

void LintSubject::ExplainByMarker(std::size_t offset, std::size_t length) {
    const std::size_t end = std::min(offset + std::max<std::size_t>(length, 1), script_.Text.size());
    damagedMarkers_.push_back({offset, end});
    const std::size_t block = BlockAt(offset);
    if (block == NoToken) {
        allCountsExplained_ = true;
    } else {
        countsExplained_.resize(script_.Blocks.size());
        countsExplained_[block] = true;
    }
    // The message it stands in ran together with its neighbour, or lost its end.
    std::size_t from = offset;
    std::size_t to = end;
    if (const Message* message = script_.MessageAt(offset)) {
        from = std::min<std::size_t>(from, message->Start);
        to = std::max<std::size_t>(to, message->End);
    }
    if (causes_.empty()) causes_.resize(script_.Text.size() + 1);
    for (std::size_t at = from; at < to; ++at) causes_[at] = true;
}

void LintSubject::Keep(CheckFindings& own, std::size_t offset, std::size_t length, Severity level, std::string text) {
    Finding finding;
    finding.Offset = offset;
    finding.Length = length == 0 ? 1 : length;
    finding.Level = level;
    finding.Check = own.Check;
    finding.Text = std::move(text);
    finding.Sequence = findings_.Sequence - 1;
    std::vector<Finding>& kept = own.Kept;
    kept.push_back(std::move(finding));
    std::push_heap(kept.begin(), kept.end(), Later);
    if (kept.size() > ShownPerCheck) {
        std::pop_heap(kept.begin(), kept.end(), Later);
        kept.pop_back();
    }
}

void LintSubject::Add(std::size_t offset, std::size_t length, Severity level, std::string_view check, std::string text) {
    CheckFindings* own = Counts(offset, length, level, check);
    if (own != nullptr && Keeps(*own, offset)) Keep(*own, offset, length, level, std::move(text));
}

std::string LintSubject::MessagePrefix(std::size_t offset) const {
    const Message* message = script_.MessageAt(offset);
    return message != nullptr ? script_.MessageName(*message) + ": " : std::string();
}

std::string LintSubject::Shown(std::string_view text, std::size_t most) const {
    return lint::Shown(text, savedAsUtf8_, most);
}

std::string Shown(std::string_view text, bool utf8, std::size_t most) {
    // A character's bytes: one in Windows-1251; in UTF-8 a lead and its continuations.
    const auto next = [&](std::size_t at) {
        std::size_t end = at + 1;
        if (utf8)
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        return end;
    };
    std::string written;
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < most; ++characters) {
        const std::size_t end = next(at);
        if (text[at] == '\r') written += "\\r";
        else if (text[at] == '\n') written += "\\n";
        else written += text.substr(at, end - at);
        at = end;
    }
    std::string shown = utf8 ? std::move(written) : platform::Cp1251ToUtf8(written);
    if (at < text.size()) shown += "…";
    return shown;
}

}  // namespace scrivolt::lint
