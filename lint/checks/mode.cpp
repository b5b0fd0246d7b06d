// mode: the script was decompiled with the other setting of the ANSI shift.
// Messages that read differently under the two settings tell which one made
// the script: the untouched ones match the original under that one only.
#include <algorithm>
#include <cstring>
#include <string>

#include "format/character_mapping.h"
#include "lint/ansi_shift.h"
#include "lint/checks/checks.h"

namespace scrivolt::lint {

namespace {

// The chosen original as the other setting writes it, byte for byte and
// never made whole: the setting changes characters one for one, so its
// messages lie at the same places. The chosen original was decompiled
// without the shift: with the shift chosen, the letters it moved move back;
// without it, the shift follows.
class OtherSetting {
public:
    OtherSetting(const ParsedScript& chosen, bool ansiShift, const ShiftedPlaces& moved)
        : chosen_(chosen), ansiShift_(ansiShift), moved_(moved) {}

    // The other setting writes the chosen original's message otherwise.
    bool Differs(const Message& message) const { return DiffersIn(message.Start, message.End); }

    // `written` is the chosen original's message as the other setting writes
    // it, and that is not as the chosen one does.
    bool Writes(const Message& message, std::string_view written) const {
        const std::string_view bytes = chosen_.BytesOf(message);
        if (written.size() != bytes.size()) return false;
        bool differs = false;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Where the script reads as the chosen original, so must the other
            // setting's text; where it does not, it must read as that.
            const std::size_t same = SameBytes(written.substr(i), bytes.substr(i));
            if (DiffersIn(message.Start + i, message.Start + i + same)) return false;
            i += same;
            if (i == bytes.size()) break;
            if (written[i] != At(message.Start + i)) return false;
            differs = true;
        }
        return differs;
    }

private:
    // The other setting writes [from, to) of the chosen original otherwise.
    bool DiffersIn(std::size_t from, std::size_t to) const {
        if (ansiShift_) return AnyMoved(moved_, from, to);
        const std::string_view bytes = chosen_.Text.substr(from, to - from);
        return std::any_of(bytes.begin(), bytes.end(), [](char c) {
            return format::WithAnsiShift(static_cast<std::uint8_t>(c)) != static_cast<std::uint8_t>(c);
        });
    }

    // How many bytes `a` and `b` hold alike from their start, compared eight at a time.
    static std::size_t SameBytes(std::string_view a, std::string_view b) {
        const std::size_t most = std::min(a.size(), b.size());
        std::size_t same = 0;
        for (std::uint64_t x = 0, y = 0; same + 8 <= most; same += 8) {
            std::memcpy(&x, a.data() + same, 8);
            std::memcpy(&y, b.data() + same, 8);
            if (x != y) break;
        }
        while (same < most && a[same] == b[same]) ++same;
        return same;
    }

    char At(std::size_t at) const {
        const auto c = static_cast<std::uint8_t>(chosen_.Text[at]);
        if (ansiShift_) return static_cast<char>(IsMoved(moved_, at) ? c - 0x40 : c);
        return static_cast<char>(format::WithAnsiShift(c));
    }

    const ParsedScript& chosen_;
    bool ansiShift_;
    const ShiftedPlaces& moved_;
};

}  // namespace

void CheckMode(LintSubject& subject) {
    if (!subject.HasOriginal()) return;
    const ParsedScript& script = subject.Script();
    const bool ansi = subject.Options().AnsiShift;
    if (ansi && !script.Bytes.UpperHalfPunctuation) return;  // nothing the other setting writes
    const OtherSetting other(*subject.Original(), ansi, subject.Memory().OriginalMoved);
    // An untouched message that the other setting writes otherwise says the
    // chosen one made the script; else the first edited message that reads
    // as the other setting writes it names the other.
    const Message* firstOther = nullptr;
    for (const Message& message : script.Messages) {
        const Message* counterpart = subject.OriginalOf(message);
        if (counterpart == nullptr) continue;
        if (subject.Unchanged(message)) {
            if (other.Differs(*counterpart)) return;
        } else if (firstOther == nullptr && other.Writes(*counterpart, script.BytesOf(message))) {
            firstOther = &message;
        }
    }
    if (firstOther == nullptr) return;
    // At the first character that reads differently under the two settings.
    const std::string_view chosen = subject.Original()->BytesOf(*subject.OriginalOf(*firstOther));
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
