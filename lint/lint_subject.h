#pragma once
// One script under check, with its original decompiled in memory, and the
// findings that the checks add to it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "compiler/round_trip_check.h"
#include "lint/ansi_shift.h"
#include "lint/finding.h"
#include "lint/lint_options.h"
#include "lint/original_file.h"
#include "lint/script_model.h"

namespace scrivolt::lint {

// Of each check, at most this many findings a script are kept to be shown;
// the rest are counted.
inline constexpr std::size_t ShownPerCheck = 100;

// The findings of one check: the first ShownPerCheck by place, and the count of all.
struct CheckFindings {
    std::string_view Check;
    std::vector<Finding> Kept;  // a heap by (Offset, Sequence), the last in place on top
    std::size_t Counted = 0;
};

// More than there are checks.
inline constexpr std::size_t MostChecks = 32;

struct ScriptFindings {
    std::vector<CheckFindings> ByCheck;
    std::size_t Errors = 0;
    std::size_t Warnings = 0;
    std::size_t Sequence = 0;  // findings counted so far, which orders those at one place
};

// Storage that the lint of one script after another reuses, so that a
// workspace costs its memory once rather than once a script.
struct LintMemory {
    std::string ScriptText;
    std::string OriginalText;  // the original as the decompiler writes it with the chosen setting
    ShiftedPlaces OriginalMoved;  // with the ANSI shift chosen, the bytes of OriginalText it moved
    ParsedScript Script;
    ParsedScript Original;
    // The edited messages compiled and decompiled again, as lost-text reads them.
    std::string ReturnedText;
    ParsedScript Returned;
    // While a batch on many jobs lints the script: its share of the batch's
    // memory, which the original's text asks for more as it outgrows it (a
    // damaged original's can be thousands of times the script).
    FileReservation* Reservation = nullptr;

    // `original` into OriginalText and OriginalMoved as the decompiler
    // writes it with `ansiShift`, decompiled once whatever the setting. A
    // file that cannot be read raises platform::FileError.
    void DecompileOriginal(const OriginalFile& original, bool ansiShift);
    // The same, unless `script` reads just as that text, which leaves
    // nothing to lint: false then, and OriginalText is not made.
    bool DecompileOriginalFor(std::string_view script, const OriginalFile& original, bool ansiShift);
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

    // The original's message in the same block at the same place, or none.
    const Message* OriginalOf(const Message& message) const { return CounterpartIn(Original(), script_, message); }
    // The message of `other` at the same place as `message` of `own`; none
    // where the two blocks hold different numbers of messages, since a
    // message added or removed leaves no way to tell which is which.
    static const Message* CounterpartIn(const ParsedScript* other, const ParsedScript& own, const Message& message);
    // The message reads as the decompiler wrote it from the original.
    bool Unchanged(const Message& message) const { return unchanged_[&message - script_.Messages.data()]; }

    // A finding, unless another finding's cause explains it (one cause, one
    // finding). Of each check the first ShownPerCheck by place are kept;
    // the rest are only counted.
    void Add(std::size_t offset, std::size_t length, Severity level, std::string_view check, std::string text);
    // The same with the text made only when the finding is kept, for checks
    // that may find a mistake at every character.
    template <typename MakeText>
        requires std::is_invocable_r_v<std::string, MakeText>
    void Add(std::size_t offset, std::size_t length, Severity level, std::string_view check, MakeText&& makeText) {
        CheckFindings* own = Counts(offset, length, level, check);
        if (own != nullptr && Keeps(*own, offset)) Keep(*own, offset, length, level, makeText());
    }
    // "{@:0001}: " for a place inside a message, else nothing.
    std::string MessagePrefix(std::size_t offset) const;
    // Script text quoted in a finding (UTF-8), cut short when long.
    std::string Shown(std::string_view text, std::size_t most = 24) const;
    // The script is UTF-8 throughout (the encoding check says so): findings
    // quote it as it is and count columns in characters.
    void SetSavedAsUtf8() { savedAsUtf8_ = true; }
    bool SavedAsUtf8() const { return savedAsUtf8_; }
    // A damaged marker at [offset, offset + length): what a tag there says is
    // its consequence, and so are the counts of its block and the lost text
    // and codes of its message.
    void ExplainByMarker(std::size_t offset, std::size_t length);
    // Saved as UTF-8 or made with the other setting: no character is reported
    // on its own.
    bool WholeFileWrong() const { return wholeFileWrong_; }
    // The findings kept, by check, and how many of each were counted.
    ScriptFindings TakeFindings() { return std::move(findings_); }
    // Room that the checks reuse from script to script.
    LintMemory& Memory() { return memory_; }

private:
    const LintOptions& options_;
    LintMemory& memory_;
    const ParsedScript& script_;
    const OriginalFile* original_;
    const ParsedScript& originalChosen_;
    // How a check's findings bear on the others' (see Explained).
    enum class Role : std::uint8_t { Charset, Cause, Encoding, Mode, Counts, Width, Consequence, Other };
    // A check adds its findings one after another, some checks millions: what
    // each one needs is found once for the check and kept at hand.
    Role RoleOf(std::string_view check) {
        if (check.data() == roleOf_.data() && check.size() == roleOf_.size()) return role_;
        return LookUpRole(check);
    }
    Role LookUpRole(std::string_view check);
    CheckFindings& Of(std::string_view check) {
        if (last_ != nullptr && last_->Check.data() == check.data()) return *last_;
        return LookUp(check);
    }
    CheckFindings& LookUp(std::string_view check);
    // Another finding's cause explains this one; a cause found is noted.
    bool Explained(Role role, std::size_t offset, std::size_t length) {
        switch (role) {
            case Role::Charset: return wholeFileWrong_;
            case Role::Width: return encodingFound_;  // two bytes a letter
            case Role::Encoding: encodingFound_ = wholeFileWrong_ = true; return false;
            case Role::Mode: wholeFileWrong_ = true; return false;
            case Role::Other: return false;
            default: return ExplainedAtPlace(role, offset, length);
        }
    }
    bool ExplainedAtPlace(Role role, std::size_t offset, std::size_t length);
    std::size_t BlockAt(std::size_t offset) const;  // the block whose header is the last at or before it
    // The check's findings, having counted this one, or none when another
    // finding explains it.
    CheckFindings* Counts(std::size_t offset, std::size_t length, Severity level, std::string_view check) {
        if (Explained(RoleOf(check), offset, length)) return nullptr;
        (level == Severity::Error ? findings_.Errors : findings_.Warnings)++;
        ++findings_.Sequence;
        CheckFindings& own = Of(check);
        ++own.Counted;
        return &own;
    }
    static bool Keeps(const CheckFindings& own, std::size_t offset) {
        return own.Kept.size() < ShownPerCheck || offset < own.Kept.front().Offset;
    }
    void Keep(CheckFindings& own, std::size_t offset, std::size_t length, Severity level, std::string text);

    std::vector<bool> unchanged_;  // by message
    bool savedAsUtf8_ = false;
    bool encodingFound_ = false;
    bool wholeFileWrong_ = false;  // saved as UTF-8, or made with the other setting
    // Bytes that a brace, unknown-tag or number finding covers: lost text
    // and codes there follow from that finding. Empty until one.
    std::vector<bool> causes_;
    struct Place {
        std::size_t Offset;
        std::size_t End;
    };
    std::vector<Place> damagedMarkers_;
    std::vector<bool> countsExplained_;  // by block
    bool allCountsExplained_ = false;    // a damaged marker outside every block
    ScriptFindings findings_;
    CheckFindings* last_ = nullptr;  // of findings_, whose room holds every check's
    std::string_view roleOf_;        // the check whose role was looked up last
    Role role_ = Role::Other;
};

// Script text shown in a finding (UTF-8), cut short after `most` characters:
// Windows-1251 converted, or UTF-8 as it is, cut between characters.
std::string Shown(std::string_view text, bool utf8, std::size_t most = 24);

}  // namespace scrivolt::lint
