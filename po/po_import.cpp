/*
 * Takes the translations in PO files back into the scripts. A first pass checks the syntax of all
 * chosen files, so that an error stops the import before a script changes; a second reads those
 * with translations again, finds each entry's message by its context and prepares the new script
 * in a temporary file. A finishing step passes on the notes, adds up the counts and puts the
 * script in place. An entry that is refused leaves a note with its line and does not hold back the
 * others.
 */
#include "po/po_import.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "format/hex_notation.h"
#include "lint/workspace_scripts.h"
#include "platform/cp1251.h"
#include "platform/folder_listing.h"
#include "platform/folder_search.h"
#include "platform/folder_tree.h"
#include "platform/input_file.h"
#include "platform/text_writer.h"
#include "platform/utf8_path.h"
#include "po/loaded_script.h"
#include "po/po_form.h"
#include "po/po_text.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt::po {

namespace {

constexpr std::string_view PoSuffix = ".po";

// Lets a file be named with or without its folder: "po/dialog.mes.po" and "dialog.mes.po" give the
// same name, which the removal of duplicates in ImportWorkspace relies on.
std::string PoName(const std::string& argument) {
    std::string_view name = argument;
    if (name.starts_with("po/") || name.starts_with("po\\")) name.remove_prefix(3);
    return std::string(name);
}

// The whole file into `text`, whose storage is kept from file to file.
void ReadWhole(const std::filesystem::path& path, std::string& text) {
    platform::InputFile file(path);
    text.resize(static_cast<std::size_t>(file.Size()));
    file.ReadExact(text.data(), text.size());
    file.Close();
}

// The parser's error knows its line but not its file; this puts both in front, as
// "po/dialog.mes.po:12: ".
PoFileError SyntaxErrorIn(const std::string& name, const PoSyntaxError& error) {
    return PoFileError("po/" + name + ":" + std::to_string(error.Line()) + ": " + error.what() +
                       "; исправьте файл и запустите import снова");
}

// "U+1F600": as many hexadecimal digits as the code point needs, four at least.
std::string CodePointName(char32_t codePoint) {
    std::string hex;
    // Digits come from the low end and go in at the front; zeros follow until there are four. 0xE9
    // gives 9, E, 0, 0 and so "U+00E9".
    for (char32_t rest = codePoint; rest != 0 || hex.size() < 4; rest >>= 4)
        hex.insert(hex.begin(), format::HexDigits[rest & 0xF]);
    return "U+" + hex;
}

// One PO file taken in on a worker, waiting for its turn: its lines, its
// counts, and the script written to its temporary file when it changes.
struct PreparedImport {
    std::vector<std::string> Lines;
    ImportResult Counts;  // of this file alone
    // Null when the script stays as it is; the finishing step then passes on only the notes and
    // counts.
    std::unique_ptr<platform::TextWriter> Script;
    // Whether the script being replaced is kept as a .bak file and the line says so.
    bool KeepPrevious = false;
    std::string ScriptName;
    std::size_t Applied = 0;
};

// Makes the lines for one PO file and counts them, both in the PreparedImport it refers to, which
// must outlive it. Nothing is printed from the worker: the lines wait there for the file's turn.
class FileNotes {
public:
    FileNotes(std::string label, PreparedImport& prepared) : label_(std::move(label)), prepared_(prepared) {}

    void Warning(std::size_t line, const std::string& text) {
        ++prepared_.Counts.Warnings;
        Emit(line, "warning", text);
    }
    void Error(std::size_t line, const std::string& text) {
        ++prepared_.Counts.Errors;
        Emit(line, "error", text);
    }

private:
    void Emit(std::size_t line, std::string_view level, const std::string& text) {
        prepared_.Lines.push_back(label_ + ":" + std::to_string(line) + ": " + std::string(level) + ": " + text +
                                  " [import]");
    }

    std::string label_;
    PreparedImport& prepared_;
};

// Stands both for a context that names no message and, in the `placed` table, for a message of the
// script that was not exported.
constexpr std::size_t NotPlaced = static_cast<std::size_t>(-1);

// The hexadecimal number of four digits at the start of `text`, or none.
std::optional<std::uint32_t> Hex4At(std::string_view text) {
    if (text.size() < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = text[i];
        // Only capital letters count as digits: "000A" is 10, "000a" is no number. What follows
        // the four digits is left for the caller to check.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The exported message that `context` names ("NAME 0001", "NAME 0002/0001"
// in a container), found by its place rather than looked up by its text.
std::size_t PlaceOf(std::string_view context, std::string_view name, const lint::ParsedScript& script,
                    const std::vector<std::size_t>& placed) {
    // The space is checked as well as the name, or the context "dialog.mes2 0001" would pass for
    // one of "dialog.mes".
    if (!context.starts_with(name) || context.size() <= name.size() || context[name.size()] != ' ') return NotPlaced;
    context.remove_prefix(name.size() + 1);
    std::uint32_t block = 0;
    if (script.Container) {
        const auto number = Hex4At(context);
        // In a container the block comes first: "0002/0001" gives block 2 and leaves "0001" for
        // the index. Other scripts keep block 0.
        if (!number || context.size() < 5 || context[4] != '/') return NotPlaced;
        block = *number;
        context.remove_prefix(5);
    }
    const auto index = Hex4At(context);
    // The numbers come from a file people edit, so both are checked against the script before they
    // index anything; text after the last digit refuses the context too.
    if (!index || context.size() != 4 || block >= script.Blocks.size() || *index >= script.Blocks[block].MessageCount)
        return NotPlaced;
    // Can still be NotPlaced, for a message that exists but was not exported.
    return placed[script.Blocks[block].FirstMessage + *index];
}

// Start and End are byte offsets in the script, End being the first byte kept. The new text is
// given by offset, not by a view, because the string that holds it grows with later entries and
// may move.
struct Replacement {
    std::size_t Start;
    std::size_t End;
    std::size_t TextStart;  // in the texts of all replacements
    std::size_t TextLength;
};

// The script with each replacement's bytes in place of the message's.
std::string Spliced(std::string_view script, std::vector<Replacement>& replacements, std::string_view texts) {
    // PO entries may stand in another order than the messages, while the copying below only moves
    // forward. The ranges must not overlap, or `Start - at` would wrap round.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.Start < b.Start; });
    std::string text;
    text.reserve(script.size() + script.size() / 4);
    std::size_t at = 0;
    for (const Replacement& replacement : replacements) {
        // With [10, 20) and [40, 45) replaced in 100 bytes, this copies 0 to 9 and 20 to 39, each
        // followed by its new text; the append after the loop adds 45 to 99.
        text.append(script.substr(at, replacement.Start - at));
        text += texts.substr(replacement.TextStart, replacement.TextLength);
        at = replacement.End;
    }
    text.append(script.substr(at));
    return text;
}

// Puts each translated entry through the checks in turn: fuzzy, place, conversion, duplicate,
// already in the script, original unchanged. The first that stops it decides the note, and only an
// entry that passes them all becomes a replacement. The script is written once, after the loop,
// with all replacements together.
void ImportCatalog(const PoCatalog& catalog, const lint::ChosenScript& script, bool ansiShift, LoadedScript& loaded,
                   PreparedImport& prepared, FileNotes& notes) {
    std::vector<const PoEntry*> entries;
    for (const PoEntry& entry : catalog.Entries)
        if (!entry.Translation.empty()) entries.push_back(&entry);
    // A file with no translation in it has nothing to take back.
    if (entries.empty()) return;
    // No width limit and no measuring: import does not use the widths.
    LoadScript(script, ansiShift, std::nullopt, loaded, false);
    const lint::ParsedScript& parsed = loaded.Memory.Script;
    // Each message of the script to its place among those exported, by its ordinal.
    std::vector<std::size_t> placed(parsed.Messages.size(), NotPlaced);
    // Each `Message` points into `parsed.Messages`, so its distance from the start is the
    // message's ordinal. PlaceOf looks places up by that ordinal.
    for (std::size_t i = 0; i < loaded.Messages.size(); ++i)
        placed[static_cast<std::size_t>(loaded.Messages[i].Message - parsed.Messages.data())] = i;
    // Zero means no entry yet, which works because lines count from 1.
    std::vector<std::size_t> appliedAt(loaded.Messages.size(), 0);  // the line of the entry applied to each
    std::vector<Replacement> replacements;
    std::string texts;  // the new texts, one after another
    std::size_t applied = 0;
    // Entries come in the file's order, and so do their lines.
    for (const PoEntry* entry : entries) {
        const auto shown = [&] { return "«" + entry->Context.value_or("") + "»"; };
        if (entry->Fuzzy) {
            // Counted here and again as a warning: the summary gives the fuzzy entries as part of
            // those not taken.
            ++prepared.Counts.Fuzzy;
            notes.Warning(entry->Line, shown() + ": перевод помечен как неточный (fuzzy) и не перенесён; проверьте его "
                                                 "и снимите пометку fuzzy");
            continue;
        }
        const std::size_t place = entry->Context ? PlaceOf(*entry->Context, loaded.Name, parsed, placed) : NotPlaced;
        if (place == NotPlaced) {
            notes.Warning(entry->Line, shown() + ": в скрипте txt/" + script.Name +
                                           " нет такого сообщения; перевод не перенесён — экспортируйте файл заново");
            continue;
        }
        const PlacedMessage& message = loaded.Messages[place];
        // The entry's text is added to `texts` before the last checks; cutting back to this length
        // undoes it. A failed conversion adds nothing, so its two branches need no cut.
        const std::size_t textStart = texts.size();
        const PoConversion converted = AppendScriptText(texts, entry->Translation);
        if (converted.IllFormed != std::string_view::npos) {
            notes.Error(entry->Line, shown() + ": перевод не в UTF-8; перевод не перенесён — сохраните файл PO в UTF-8");
            continue;
        }
        if (converted.Unmapped != std::string_view::npos) {
            std::size_t at = converted.Unmapped;
            // Moves `at` past the character, so that the note can quote just that character beside
            // its code point.
            const char32_t codePoint = platform::NextUtf8(entry->Translation, at).value_or(0);
            notes.Error(entry->Line, shown() + ": символа «" +
                                         entry->Translation.substr(converted.Unmapped, at - converted.Unmapped) +
                                         "» (" + CodePointName(codePoint) +
                                         ") нет в Windows-1251; перевод не перенесён — замените этот символ");
            continue;
        }
        // The first accepted entry wins, even when the second has the same text. This comes before
        // the comparison with the script, so a repeat is reported also when the first entry
        // changed nothing.
        if (appliedAt[place] != 0) {
            texts.resize(textStart);
            notes.Warning(entry->Line, shown() + ": это сообщение уже переведено в строке " +
                                           std::to_string(appliedAt[place]) +
                                           "; перевод не перенесён — оставьте одну запись");
            continue;
        }
        // A script that holds the translation already is left alone, whatever
        // became of the original (a script without one is its own).
        if (std::string_view(texts).substr(textStart) == message.Current) {
            // The message counts as taken, so a later entry for it is a duplicate, but `applied`
            // stays as it is since nothing is replaced.
            appliedAt[place] = entry->Line;
            texts.resize(textStart);
            continue;
        }
        // Compares across the two forms, Windows-1251 with CR LF against UTF-8 with "\n". An entry
        // refused here does not mark the message, so a later one with the right msgid can still be
        // applied.
        if (!SameAsPoText(message.Original, entry->Id)) {
            texts.resize(textStart);
            notes.Warning(entry->Line, shown() + ": оригинал сообщения уже не тот, что в msgid (файл игры изменился); "
                                               "перевод не перенесён — экспортируйте файл заново и сверьте перевод");
            continue;
        }
        appliedAt[place] = entry->Line;
        ++applied;
        replacements.push_back({message.Message->Start, message.Message->TextEnd, textStart, texts.size() - textStart});
    }
    // With nothing to replace no temporary file is made and the script is not touched.
    if (replacements.empty()) return;
    // The script on disk stays as it was until the finishing step calls PutInPlace.
    prepared.Script = std::make_unique<platform::TextWriter>(script.Path);
    prepared.Script->Write(Spliced(loaded.Memory.ScriptText, replacements, texts));
    prepared.KeepPrevious = prepared.Script->FinishReportingTargetDiffers();
    prepared.ScriptName = script.Name;
    prepared.Applied = applied;
}

}  // namespace

ImportResult ImportWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                             bool ansiShift, unsigned jobs, const std::function<void(std::string_view line)>& onLine) {
    const std::filesystem::path folder = workDir / "po";
    platform::RequireFolder(workDir);
    platform::RequireFolder(folder);
    std::vector<std::string> chosen;
    for (const std::string& name : names) chosen.push_back(PoName(name));
    if (names.empty()) chosen = platform::TreeMatches(platform::WalkFolderTree(folder), "*.po");
    std::sort(chosen.begin(), chosen.end());
    // Without this a file named twice would be two jobs, both preparing the same script.
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    // Each thread's file text and script are kept from file to file.
    const unsigned threads = std::max(1u, jobs);
    std::vector<std::string> texts(threads);
    std::vector<LoadedScript> loaded(threads);
    platform::SilentLog noLog;
    // Every file is checked before any script is touched, and read again
    // when its turn comes: memory holds a few files' entries at a time. The
    // first file in error is named, as one by one.
    std::vector<char> holdsTranslation(chosen.size(), 0);
    RunOrderedJobs<char>(
        chosen.size(), OrderedJobs{jobs}, noLog, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink&, unsigned worker) -> char {
            ReadWhole(platform::PathInTree(folder, chosen[i]), texts[worker]);
            try {
                // Only the yes or no is kept; the second pass uses it to skip files without
                // translations unread.
                return CheckPo(texts[worker]) ? 1 : 0;
            } catch (const PoSyntaxError& error) {
                throw SyntaxErrorIn(chosen[i], error);
            }
        },
        [&](std::size_t i, char& holds) { holdsTranslation[i] = holds; });
    // Every script of txt with its original, by name, found once.
    std::vector<lint::ChosenScript> scripts = lint::ChooseScripts(workDir, {});
    // Sorted by the same comparison as the lower_bound in the jobs, which needs it.
    std::sort(scripts.begin(), scripts.end(),
              [](const lint::ChosenScript& a, const lint::ChosenScript& b) { return a.Name < b.Name; });
    ImportResult result;
    RunOrderedJobs<PreparedImport>(
        chosen.size(), OrderedJobs{jobs}, noLog, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink&, unsigned worker) {
            PreparedImport prepared;
            // A file with no translation in it has nothing to take back.
            if (!holdsTranslation[i]) return prepared;
            const std::string& name = chosen[i];
            FileNotes notes("po/" + name, prepared);
            std::string_view base = name;
            if (base.ends_with(PoSuffix)) base.remove_suffix(PoSuffix.size());
            // "dialog.mes.po" belongs to "dialog.mes.txt"; a name without the suffix gets ".txt"
            // added as it stands.
            const std::string scriptName = std::string(base) + ".txt";
            const auto script = std::lower_bound(
                scripts.begin(), scripts.end(), scriptName,
                [](const lint::ChosenScript& a, const std::string& b) { return a.Name < b; });
            if (script == scripts.end() || script->Name != scriptName) {
                notes.Error(1, "скрипта txt/" + scriptName +
                                   " нет; переводы этого файла не перенесены — декомпилируйте оригинал или назовите "
                                   "файл PO по скрипту");
                return prepared;
            }
            ReadWhole(platform::PathInTree(folder, name), texts[worker]);
            PoCatalog catalog;
            try {
                catalog = ReadPo(texts[worker]);
            } catch (const PoSyntaxError& error) {
                // By now scripts of earlier files may already be in place; they stay changed.
                throw SyntaxErrorIn(name, error);  // changed since it was checked
            }
            ImportCatalog(catalog, *script, ansiShift, loaded[worker], prepared, notes);
            return prepared;
        },
        [&](std::size_t, PreparedImport& prepared) {
            // The notes go out before the script is put in place, so they are not lost if that
            // fails.
            for (const std::string& line : prepared.Lines) onLine(line);
            result.Fuzzy += prepared.Counts.Fuzzy;
            result.Errors += prepared.Counts.Errors;
            result.Warnings += prepared.Counts.Warnings;
            if (!prepared.Script) return;
            std::filesystem::path backup = platform::PathInTree(workDir / "txt", prepared.ScriptName);
            // Added to the whole name, not in place of the extension: "dialog.mes.txt.bak".
            backup += ".bak";
            prepared.Script->PutInPlace(backup, prepared.KeepPrevious);
            result.Applied += prepared.Applied;
            result.ChangedScripts.push_back(prepared.ScriptName);
            std::string line = "txt/" + prepared.ScriptName + ": перенесено переводов: " + std::to_string(prepared.Applied);
            if (prepared.KeepPrevious) line += "; прежний скрипт сохранён как " + prepared.ScriptName + ".bak";
            onLine(line);
        });
    // The PO files' order is not always the scripts': "a.po" sorts before "a.q.po", but "a.txt"
    // after "a.q.txt".
    std::sort(result.ChangedScripts.begin(), result.ChangedScripts.end());
    return result;
}

// Each error or warning stands for something not taken over. One error and four warnings, three of
// them fuzzy, read as 5 not taken, 3 of them fuzzy.
std::string ImportSummaryLine(const ImportResult& result) {
    return "Импорт: перенесено переводов: " + std::to_string(result.Applied) +
           ", изменено скриптов: " + std::to_string(result.ChangedScripts.size()) +
           ", не перенесено: " + std::to_string(result.Errors + result.Warnings) +
           " (из них fuzzy: " + std::to_string(result.Fuzzy) + ")";
}

}  // namespace scrivolt::po
