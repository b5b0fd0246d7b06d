#include "lint/workspace_fix.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "format/hex_notation.h"
#include "lint/workspace_lint.h"
#include "lint/workspace_scripts.h"
#include "platform/cp1251.h"
#include "platform/text_writer.h"
#include "platform/utf8_path.h"
#include "run_control/memory_budget.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt::lint {

namespace {

constexpr unsigned char NoBreakSpace = 0xA0;

// A script's memory in bytes per byte of the script: the lint's, and the
// mended script held until its turn.
constexpr unsigned FixBytesPerScriptByte = LintBytesPerScriptByte + 1;

// A script mended and written to its temporary file, waiting for its turn to
// replace the previous one.
struct PreparedFix {
    ScriptFix Fix;
    std::unique_ptr<platform::TextWriter> Script;  // none: nothing to write
    bool KeepPrevious = false;
};

std::string Shown(unsigned char c) {
    if (c == NoBreakSpace) return "неразрывный пробел";
    return "«" + platform::Cp1251ToUtf8(std::string(1, static_cast<char>(c))) + "»";
}

std::string ShownWritten(std::string_view cp1251) {
    if (cp1251 == " ") return "пробел";
    return "«" + platform::Cp1251ToUtf8(cp1251) + "»";
}

// "U+1F600": four hexadecimal digits at least, as many as the code point needs.
std::string CodePointName(char32_t codePoint) {
    std::string hex;
    for (char32_t rest = codePoint; rest != 0 || hex.size() < 4; rest >>= 4) hex.insert(hex.begin(), format::HexDigits[rest & 0xF]);
    return "U+" + hex;
}

}  // namespace

std::string FixChangesText(const std::vector<FixChange>& changes) {
    std::string line;
    bool standIns = false;  // the stand-ins go in one group, by commas
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const FixChange& change = changes[i];
        const bool standIn = change.What == FixChange::Kind::StandIn;
        if (i != 0) line += standIn && standIns ? ", " : "; ";
        standIns = standIn;
        switch (change.What) {
            case FixChange::Kind::Encoding: line += change.Bom ? "UTF-8 с BOM → Windows-1251" : "UTF-8 → Windows-1251"; break;
            case FixChange::Kind::LineEnds: line += "концы строк → CR LF: " + std::to_string(change.Count); break;
            case FixChange::Kind::StandIn:
                line += Shown(change.Character) + " → " + ShownWritten(change.Written) + ": " + std::to_string(change.Count);
                break;
        }
    }
    return line;
}

std::string FixedLine(std::string_view scriptName, const std::vector<FixChange>& changes, bool keptPrevious) {
    std::string line = "txt/" + std::string(scriptName) + ": исправлено: " + FixChangesText(changes);
    if (keptPrevious) line += "; прежний скрипт сохранён как " + std::string(scriptName) + ".bak";
    return line;
}

std::string UnconvertedLine(std::string_view scriptName, const Unconvertible& character) {
    return "txt/" + std::string(scriptName) + ":" + std::to_string(character.Line) + ":" +
           std::to_string(character.Column) + ": не исправлено: скрипт сохранён в UTF-8, а символа «" +
           character.Character + "» (" + CodePointName(character.CodePoint) +
           ") нет в Windows-1251; уберите или замените его и исправьте скрипт снова (lint --fix или «Исправить»)";
}

void FixWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                  const LintOptions& options, const std::function<void(std::string_view line)>& onLine) {
    const std::vector<ChosenScript> chosen = ChooseScripts(workDir, names);
    FileCosts costs;
    for (const ChosenScript& script : chosen) costs.Add(script.Path, FixBytesPerScriptByte);
    // Each thread's memory and write buffers are kept from script to script,
    // but for a large script's.
    const unsigned threads = std::max(1u, options.Jobs);
    std::vector<LintMemory> memories(threads);
    std::vector<platform::WriterRoom> rooms(threads);
    platform::SilentLog noLog;
    RunOrderedJobs<PreparedFix>(
        chosen.size(), OrderedJobs{options.Jobs}, noLog, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink&, unsigned worker, FileReservation& reservation) {
            LintMemory& memory = memories[worker];
            PreparedFix prepared;
            {
                const ReservationLoan loan(memory, reservation);
                const std::optional<OriginalFile> original = ReadChosenScript(chosen[i], memory);
                prepared.Fix = FixScript(memory.ScriptText, original ? &*original : nullptr, options, &memory);
            }
            // Swapped out, as a string moved onto keeps its room.
            if (!MemoryBudget::KeepsRooms(reservation.Cost())) {
                LintMemory spent;
                std::swap(memory, spent);
            }
            // A script with nothing to mend is not touched at all.
            if (prepared.Fix.Changes.empty()) return prepared;
            prepared.Script = std::make_unique<platform::TextWriter>(chosen[i].Path, rooms[worker]);
            prepared.Script->Write(prepared.Fix.Text);
            prepared.KeepPrevious = prepared.Script->FinishReportingTargetDiffers();
            return prepared;
        },
        [&](std::size_t i, PreparedFix& prepared) {
            const std::string& name = chosen[i].Name;
            if (prepared.Fix.Unconverted) onLine(UnconvertedLine(name, *prepared.Fix.Unconverted));
            if (!prepared.Script) return;
            std::filesystem::path backup = chosen[i].Path;
            backup += ".bak";
            prepared.Script->PutInPlace(backup, prepared.KeepPrevious);
            onLine(FixedLine(name, prepared.Fix.Changes, prepared.KeepPrevious));
        },
        &costs);
}

}  // namespace scrivolt::lint
