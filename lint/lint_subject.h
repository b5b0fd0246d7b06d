#pragma once
// One script under check, with its original decompiled in memory, and the
// findings that the checks add to it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/round_trip_check.h"
#include "lint/finding.h"
#include "lint/lint_options.h"
#include "lint/script_model.h"

namespace scrivolt::lint {

// The message file that the script was decompiled from.
struct OriginalFile {
    std::span<const std::uint8_t> Bytes;
    MessageFileKind Kind;
};

// Storage that the lint of one script after another reuses, so that a
// workspace costs its memory once rather than once a script.
struct LintMemory {
    std::string ScriptText;
    std::vector<std::uint8_t> OriginalBytes;
    std::string OriginalText;  // the original as the decompiler writes it with the chosen setting
    ParsedScript Script;
    ParsedScript Original;
    // The edited messages compiled and decompiled again, as lost-text reads them.
    std::string ReturnedText;
    ParsedScript Returned;
};

class LintSubject {
public:
    // Parses `script` and, when there is an original, memory.OriginalText
    // into `memory`.
    LintSubject(std::string_view script, const OriginalFile* original, LintMemory& memory, const LintOptions& options);

    const LintOptions& Options() const { return options_; }
    const ParsedScript& Script() const { return script_; }
    bool HasOriginal() const { return original_ != nullptr; }
    // The original as the decompiler writes it with the chosen setting.
    const ParsedScript* Original() const { return original_ != nullptr ? &originalChosen_ : nullptr; }
    // The original's text as the decompiler writes it with the other setting.
    // The setting changes characters one for one, so its messages lie at the
    // same places as those of Original().
    std::string_view OriginalTextWithOtherSetting();

    // The original's message in the same block at the same place, or none.
    const Message* OriginalOf(const Message& message) const { return CounterpartIn(Original(), script_, message); }
    // The message of `other` at the same place as `message` of `own`; none
    // where the two blocks hold different numbers of messages, since a
    // message added or removed leaves no way to tell which is which.
    static const Message* CounterpartIn(const ParsedScript* other, const ParsedScript& own, const Message& message);
    // The message reads as the decompiler wrote it from the original.
    bool Unchanged(const Message& message) const { return unchanged_[&message - script_.Messages.data()]; }

    void Add(std::size_t offset, std::size_t length, Severity level, std::string_view check, std::string text);
    // "{@:0001}: " for a place inside a message, else nothing.
    std::string MessagePrefix(std::size_t offset) const;
    std::vector<Finding>& Findings() { return findings_; }
    // Room that the checks reuse from script to script.
    LintMemory& Memory() { return memory_; }

private:
    const LintOptions& options_;
    LintMemory& memory_;
    const ParsedScript& script_;
    const OriginalFile* original_;
    const ParsedScript& originalChosen_;
    std::unique_ptr<std::string> originalOther_;
    std::vector<bool> unchanged_;  // by message
    std::vector<Finding> findings_;
};

// Script text (Windows-1251) shown in a finding (UTF-8), cut short when long.
std::string Shown(std::string_view cp1251, std::size_t most = 24);

}  // namespace scrivolt::lint
