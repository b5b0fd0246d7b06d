// mode: the script was decompiled with the other setting of the ANSI shift.
// Messages that read differently under the two settings tell which one made
// the script: the untouched ones match the original under that one only.
#include <algorithm>
#include <string>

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
            if (!ansi && HasUpperHalfPunctuation(message.Bytes)) return;
        } else {
            anyChanged = true;
            couldBeOther = couldBeOther || HasUpperHalfPunctuation(message.Bytes);
        }
    }
    if (!anyChanged || !couldBeOther) return;
    const std::string_view other = subject.OriginalTextWithOtherSetting();
    std::size_t chosenMatches = 0;
    const Message* firstOther = nullptr;
    for (const Message& message : script.Messages) {
        const Message* chosen = subject.OriginalOf(message);
        if (chosen == nullptr) continue;
        const std::string_view alternative = other.substr(chosen->Start, chosen->Bytes.size());
        if (chosen->Bytes == alternative) continue;
        if (message.Bytes == chosen->Bytes) ++chosenMatches;
        else if (message.Bytes == alternative && firstOther == nullptr) firstOther = &message;
    }
    if (firstOther == nullptr || chosenMatches != 0) return;
    // At the first character that reads differently under the two settings.
    const Message& chosen = *subject.OriginalOf(*firstOther);
    std::size_t at = 0;
    while (at < chosen.Bytes.size() && at < firstOther->Bytes.size() && chosen.Bytes[at] == firstOther->Bytes[at]) ++at;
    const std::size_t offset = static_cast<std::size_t>(firstOther->Bytes.data() - script.Text.data()) + at;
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
