// mode: the script was decompiled with the other setting of the ANSI shift.
// Messages that read differently under the two settings tell which one made
// the script: the untouched ones match the original under that one only.
#include <string>

#include "lint/checks/checks.h"

namespace scrivolt::lint {

void CheckMode(LintSubject& subject) {
    if (!subject.HasOriginal()) return;
    const ParsedScript& script = subject.Script();
    bool anyChanged = false;
    for (const Message& message : script.Messages) anyChanged = anyChanged || !subject.Unchanged(message);
    if (!anyChanged) return;  // every message matches under the chosen setting
    const ParsedScript* other = subject.OriginalWithOtherSetting();
    std::size_t chosenMatches = 0;
    const Message* firstOther = nullptr;
    for (const Message& message : script.Messages) {
        const Message* chosen = subject.OriginalOf(message);
        const Message* alternative = LintSubject::CounterpartIn(other, script, message);
        if (chosen == nullptr || alternative == nullptr || chosen->Bytes == alternative->Bytes) continue;
        if (message.Bytes == chosen->Bytes) ++chosenMatches;
        else if (message.Bytes == alternative->Bytes && firstOther == nullptr) firstOther = &message;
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
