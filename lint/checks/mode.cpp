// mode: the script was decompiled with the other setting of the ANSI shift.
// Messages that read differently under the two settings tell which one made
// the script: the untouched ones match the original under that one only.
#include <algorithm>
#include <string>
#include <vector>

#include "format/character_mapping.h"
#include "lint/checks/checks.h"

namespace scrivolt::lint {

namespace {

// Characters from 80 to BF: without the shift they stand for the game's
// Cyrillic letters, with it the decompiler never writes them.
bool HasUpperHalfPunctuation(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 && b < 0xC0;
    });
}

// The original decompiled with the other setting, compared with the chosen
// one and with the script as it is written, never kept whole: the setting
// changes characters one for one, so its messages lie at the same places as
// those of the chosen original.
class OtherSettingComparison final : public platform::TextSink {
public:
    OtherSettingComparison(const ParsedScript& chosen, const ParsedScript& script,
                           std::vector<const Message*> scriptMessages)
        : chosen_(chosen),
          ownScript_(script),
          script_(std::move(scriptMessages)),
          differs_(script_.size()),
          asScript_(script_.size(), true) {}

    void Write(std::string_view text) override {
        std::size_t from = 0;
        while (from < text.size() && next_ < chosen_.Messages.size()) {
            const Message& message = chosen_.Messages[next_];
            const std::size_t start = message.Start;
            const std::size_t end = message.End;
            const std::size_t at = written_ + from;
            if (at >= end) {
                ++next_;
                continue;
            }
            if (at < start) {
                from += std::min(start - at, text.size() - from);
                continue;
            }
            const std::size_t length = std::min(end - at, text.size() - from);
            const std::string_view piece = text.substr(from, length);
            const std::size_t within = at - start;
            const std::string_view chosenBytes = chosen_.BytesOf(message);
            if (piece != chosenBytes.substr(within, length)) differs_[next_] = true;
            const Message* own = script_[next_];
            if (own == nullptr || own->End - own->Start != chosenBytes.size() ||
                piece != ownScript_.BytesOf(*own).substr(within, length))
                asScript_[next_] = false;
            from += length;
            if (at + length == end) ++next_;
        }
        written_ += text.size();
    }

    // Messages that the other text does not reach read otherwise.
    void Finish() {
        for (std::size_t k = next_; k < differs_.size(); ++k) {
            differs_[k] = true;
            asScript_[k] = false;
        }
    }
    // The other setting writes the original's message `k` otherwise.
    bool Differs(std::size_t k) const { return differs_[k]; }
    // The script's message at its place reads as the other setting writes it.
    bool AsScript(std::size_t k) const { return asScript_[k]; }

private:
    const ParsedScript& chosen_;
    const ParsedScript& ownScript_;
    std::vector<const Message*> script_;  // by message of the original: the script's at its place
    std::vector<bool> differs_;
    std::vector<bool> asScript_;
    std::size_t written_ = 0;
    std::size_t next_ = 0;  // the first message not yet compared to its end
};

// The script's message may read as the other setting writes the chosen
// original's `chosen`: at each place the same character, or the one the
// other setting may make of it.
bool CouldReadAsOther(std::string_view script, std::string_view chosen, bool ansiShift) {
    if (script.size() != chosen.size()) return false;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(chosen[i]);
        const auto s = static_cast<std::uint8_t>(script[i]);
        // Without the shift chosen, the other setting's character follows;
        // with it, a letter may have come from either of its two codes.
        const bool other = ansiShift ? c >= 0xC0 && s == c - 0x40 : s == format::WithAnsiShift(c);
        if (s != c && !other) return false;
    }
    return true;
}

// The original as the decompiler writes it with the shift, made from `chosen`,
// the one without, a piece at a time.
void WriteWithShift(std::string_view chosen, platform::TextSink& other) {
    constexpr std::size_t PieceBytes = 64 * 1024;
    std::string piece;
    for (std::size_t at = 0; at < chosen.size(); at += PieceBytes) {
        piece.assign(chosen.substr(at, PieceBytes));
        for (char& c : piece) c = static_cast<char>(format::WithAnsiShift(static_cast<std::uint8_t>(c)));
        other.Write(piece);
    }
}

}  // namespace

void CheckMode(LintSubject& subject) {
    if (!subject.HasOriginal()) return;
    const ParsedScript& script = subject.Script();
    const bool ansi = subject.Options().AnsiShift;
    if (ansi && !script.Bytes.UpperHalfPunctuation) return;  // nothing the other setting writes
    // Most scripts answer without the other decompile: an untouched message
    // that reads so only without the shift, or no edited message that could
    // read as the other setting writes it.
    bool anyChanged = false;
    bool couldBeOther = !ansi;
    for (const Message& message : script.Messages) {
        if (subject.Unchanged(message)) {
            if (!ansi && HasUpperHalfPunctuation(script.BytesOf(message))) return;
        } else {
            anyChanged = true;
            couldBeOther = couldBeOther || HasUpperHalfPunctuation(script.BytesOf(message));
        }
    }
    if (!anyChanged || !couldBeOther) return;
    const ParsedScript& original = *subject.Original();
    std::vector<const Message*> counterparts(original.Messages.size(), nullptr);
    for (const Message& message : script.Messages)
        if (const Message* counterpart = subject.OriginalOf(message))
            counterparts[static_cast<std::size_t>(counterpart - original.Messages.data())] = &message;
    // Only an edited message that could read as the other setting writes its
    // original makes the finding.
    bool anyCouldBeOther = false;
    for (std::size_t k = 0; k < counterparts.size() && !anyCouldBeOther; ++k) {
        const Message* message = counterparts[k];
        anyCouldBeOther = message != nullptr && !subject.Unchanged(*message) &&
                          CouldReadAsOther(script.BytesOf(*message), original.BytesOf(original.Messages[k]), ansi);
    }
    if (!anyCouldBeOther) return;
    OtherSettingComparison other(original, script, counterparts);
    if (ansi) subject.OriginalMessageFile()->Decompile(false, other);
    else WriteWithShift(original.Text, other);
    other.Finish();
    std::size_t chosenMatches = 0;
    const Message* firstOther = nullptr;
    for (std::size_t k = 0; k < counterparts.size(); ++k) {
        const Message* message = counterparts[k];
        if (message == nullptr || !other.Differs(k)) continue;
        if (script.BytesOf(*message) == original.BytesOf(original.Messages[k])) ++chosenMatches;
        else if (other.AsScript(k) && firstOther == nullptr) firstOther = message;
    }
    if (firstOther == nullptr || chosenMatches != 0) return;
    // At the first character that reads differently under the two settings.
    const std::string_view chosen = original.BytesOf(*subject.OriginalOf(*firstOther));
    const std::string_view written = script.BytesOf(*firstOther);
    std::size_t at = 0;
    while (at < chosen.size() && at < written.size() && chosen[at] == written[at]) ++at;
    const std::size_t offset = firstOther->Start + at;
    const bool otherIsAnsi = !subject.Options().AnsiShift;
    std::string text = script.MessageName(*firstOther) + ": ";
    if (subject.Options().For == Audience::Window) {
        text += std::string("скрипт сделан с ") + (otherIsAnsi ? "включённым" : "выключенным") +
                " «Конверт ASCII/ANSI»: нетронутые сообщения совпадают с оригиналом только так; " +
                (otherIsAnsi ? "включите" : "выключите") + " его и скомпилируйте заново";
    } else {
        text += std::string("скрипт сделан ") + (otherIsAnsi ? "с --ansi" : "без --ansi") +
                ": нетронутые сообщения совпадают с оригиналом только так; проверяйте и компилируйте " +
                (otherIsAnsi ? "с --ansi" : "без --ansi");
    }
    subject.Add(offset, 1, Severity::Error, check::Mode, std::move(text));
}

}  // namespace scrivolt::lint
