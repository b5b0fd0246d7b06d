#include "po/po_import.h"

#include <algorithm>
#include <unordered_map>

#include "format/hex_notation.h"
#include "lint/workspace_scripts.h"
#include "platform/cp1251.h"
#include "platform/folder_listing.h"
#include "platform/folder_search.h"
#include "platform/input_file.h"
#include "platform/text_writer.h"
#include "platform/utf8_path.h"
#include "po/loaded_script.h"
#include "po/po_form.h"
#include "po/po_text.h"

namespace scrivolt::po {

namespace {

constexpr std::string_view PoSuffix = ".po";

struct ReadCatalog {
    std::string FileName;  // in po
    PoCatalog Catalog;
};

std::string PoName(const std::string& argument) {
    std::string_view name = argument;
    if (name.starts_with("po/") || name.starts_with("po\\")) name.remove_prefix(3);
    return std::string(name);
}

std::string ReadWhole(const std::filesystem::path& path) {
    platform::InputFile file(path);
    std::string text(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadExact(text.data(), text.size());
    file.Close();
    return text;
}

// "U+1F600": as many hexadecimal digits as the code point needs, four at least.
std::string CodePointName(char32_t codePoint) {
    std::string hex;
    for (char32_t rest = codePoint; rest != 0 || hex.size() < 4; rest >>= 4)
        hex.insert(hex.begin(), format::HexDigits[rest & 0xF]);
    return "U+" + hex;
}

class FileNotes {
public:
    FileNotes(std::string label, ImportResult& result, const std::function<void(std::string_view)>& onLine)
        : label_(std::move(label)), result_(result), onLine_(onLine) {}

    void Warning(std::size_t line, const std::string& text) {
        ++result_.Warnings;
        Emit(line, "warning", text);
    }
    void Error(std::size_t line, const std::string& text) {
        ++result_.Errors;
        Emit(line, "error", text);
    }

private:
    void Emit(std::size_t line, std::string_view level, const std::string& text) {
        onLine_(label_ + ":" + std::to_string(line) + ": " + std::string(level) + ": " + text + " [import]");
    }

    std::string label_;
    ImportResult& result_;
    const std::function<void(std::string_view)>& onLine_;
};

struct Replacement {
    std::size_t Start;
    std::size_t End;
    std::string Text;
};

// The script with each replacement's bytes in place of the message's.
std::string Spliced(std::string_view script, std::vector<Replacement>& replacements) {
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.Start < b.Start; });
    std::string text;
    text.reserve(script.size() + script.size() / 4);
    std::size_t at = 0;
    for (const Replacement& replacement : replacements) {
        text.append(script.substr(at, replacement.Start - at));
        text += replacement.Text;
        at = replacement.End;
    }
    text.append(script.substr(at));
    return text;
}

void ImportCatalog(const ReadCatalog& read, const lint::ChosenScript& script,
                   bool ansiShift, LoadedScript& loaded, ImportResult& result, FileNotes& notes,
                   const std::function<void(std::string_view)>& onLine) {
    LoadScript(script, ansiShift, std::nullopt, loaded);
    std::unordered_map<std::string_view, std::size_t> byContext;
    byContext.reserve(loaded.Messages.size());
    for (std::size_t i = 0; i < loaded.Messages.size(); ++i) byContext.emplace(loaded.Messages[i].Context, i);
    std::vector<const PoEntry*> entries;
    for (const PoEntry& entry : read.Catalog.Entries)
        if (!entry.Translation.empty()) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](const PoEntry* a, const PoEntry* b) { return a->Line < b->Line; });
    std::unordered_map<std::size_t, std::size_t> appliedAt;  // message to the line of its entry
    std::vector<Replacement> replacements;
    std::size_t applied = 0;
    for (const PoEntry* entry : entries) {
        const std::string shown = "«" + entry->Context.value_or("") + "»";
        if (entry->Fuzzy) {
            ++result.Fuzzy;
            notes.Warning(entry->Line, shown + ": перевод помечен как неточный (fuzzy) и не перенесён; проверьте его "
                                               "и снимите пометку fuzzy");
            continue;
        }
        const auto found = entry->Context ? byContext.find(*entry->Context) : byContext.end();
        if (found == byContext.end()) {
            notes.Warning(entry->Line, shown + ": в скрипте txt/" + script.Name +
                                           " нет такого сообщения; перевод не перенесён — экспортируйте файл заново");
            continue;
        }
        const PlacedMessage& message = loaded.Messages[found->second];
        if (entry->Id != ToPoText(message.Original)) {
            notes.Warning(entry->Line, shown + ": оригинал сообщения уже не тот, что в msgid (файл игры изменился); "
                                               "перевод не перенесён — экспортируйте файл заново и сверьте перевод");
            continue;
        }
        ScriptText converted = FromPoText(entry->Translation);
        if (converted.IllFormed != std::string_view::npos) {
            notes.Error(entry->Line, shown + ": перевод не в UTF-8; перевод не перенесён — сохраните файл PO в UTF-8");
            continue;
        }
        if (converted.Unmapped != std::string_view::npos) {
            std::size_t at = converted.Unmapped;
            const char32_t codePoint = platform::NextUtf8(entry->Translation, at).value_or(0);
            notes.Error(entry->Line, shown + ": символа «" +
                                         entry->Translation.substr(converted.Unmapped, at - converted.Unmapped) +
                                         "» (" + CodePointName(codePoint) +
                                         ") нет в Windows-1251; перевод не перенесён — замените этот символ");
            continue;
        }
        if (const auto earlier = appliedAt.find(found->second); earlier != appliedAt.end()) {
            notes.Warning(entry->Line, shown + ": это сообщение уже переведено в строке " +
                                           std::to_string(earlier->second) +
                                           "; перевод не перенесён — оставьте одну запись");
            continue;
        }
        appliedAt.emplace(found->second, entry->Line);
        if (converted.Text == message.Current) continue;
        ++applied;
        replacements.push_back({message.Message->Start, message.Message->TextEnd, std::move(converted.Text)});
    }
    if (replacements.empty()) return;
    platform::TextWriter writer(script.Path);
    writer.Write(Spliced(loaded.Memory.ScriptText, replacements));
    std::filesystem::path backup = script.Path;
    backup += ".bak";
    const bool kept = writer.CloseKeepingPrevious(backup);
    result.Applied += applied;
    result.ChangedScripts.push_back(script.Name);
    std::string line = "txt/" + script.Name + ": перенесено переводов: " + std::to_string(applied);
    if (kept) line += "; прежний скрипт сохранён как " + script.Name + ".bak";
    onLine(line);
}

}  // namespace

ImportResult ImportWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                             bool ansiShift, const std::function<void(std::string_view line)>& onLine) {
    const std::filesystem::path folder = workDir / "po";
    platform::RequireFolder(workDir);
    platform::RequireFolder(folder);
    std::vector<std::string> chosen;
    for (const std::string& name : names) chosen.push_back(PoName(name));
    if (names.empty()) chosen = platform::FindMatches(folder, "*.po");
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    // Every file is read before any script is touched.
    std::vector<ReadCatalog> catalogs;
    for (const std::string& name : chosen) {
        ReadCatalog read;
        read.FileName = name;
        try {
            read.Catalog = ReadPo(ReadWhole(folder / platform::PathFromUtf8(name)));
        } catch (const PoSyntaxError& error) {
            throw PoFileError("po/" + name + ":" + std::to_string(error.Line()) + ": " + error.what() +
                              "; исправьте файл и запустите import снова");
        }
        catalogs.push_back(std::move(read));
    }
    platform::RequireFolder(workDir / "txt");
    std::vector<std::string> scriptNames = platform::FindMatches(workDir / "txt", "*.txt");
    std::sort(scriptNames.begin(), scriptNames.end());
    ImportResult result;
    LoadedScript loaded;
    for (const ReadCatalog& read : catalogs) {
        FileNotes notes("po/" + read.FileName, result, onLine);
        std::string_view base = read.FileName;
        if (base.ends_with(PoSuffix)) base.remove_suffix(PoSuffix.size());
        const std::string scriptName = std::string(base) + ".txt";
        if (!std::binary_search(scriptNames.begin(), scriptNames.end(), scriptName)) {
            notes.Error(1, "скрипта txt/" + scriptName +
                               " нет; переводы этого файла не перенесены — декомпилируйте оригинал или назовите файл "
                               "PO по скрипту");
            continue;
        }
        const std::vector<lint::ChosenScript> script = lint::ChooseScripts(workDir, {scriptName});
        ImportCatalog(read, script.front(), ansiShift, loaded, result, notes, onLine);
    }
    std::sort(result.ChangedScripts.begin(), result.ChangedScripts.end());
    return result;
}

std::string ImportSummaryLine(const ImportResult& result) {
    return "Импорт: перенесено переводов: " + std::to_string(result.Applied) +
           ", изменено скриптов: " + std::to_string(result.ChangedScripts.size()) +
           ", не перенесено: " + std::to_string(result.Errors + result.Warnings) +
           " (из них fuzzy: " + std::to_string(result.Fuzzy) + ")";
}

}  // namespace scrivolt::po
